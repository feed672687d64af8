# Cross-compiling for 64-bit little-endian MIPS (mips64el) with Debian's
# g++-mips64el-linux-gnuabi64 (scripts/packages/cross). Its long double is IEEE quad.
set(ORNAMENT_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(ORNAMENT_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
