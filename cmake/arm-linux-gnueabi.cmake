# Cross-compiling for 32-bit ARM Linux, soft float (armel) with Debian's
# g++-arm-linux-gnueabi (scripts/packages/cross). Its long double is a double.
set(ORNAMENT_CROSS_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(ORNAMENT_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
# GCC notes that ARM passed some arguments differently before GCC 7.1: of
# no matter inside one program built by one compiler.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
