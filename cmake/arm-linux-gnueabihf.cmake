# Cross-compiling for 32-bit ARM Linux, hard float (armhf) with Debian's
# g++-arm-linux-gnueabihf (scripts/packages/cross). Its long double is a double.
set(ORNAMENT_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(ORNAMENT_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
# GCC notes that ARM passed some arguments differently before GCC 7.1: of
# no matter inside one program built by one compiler.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
