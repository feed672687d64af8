# Cross-compiling for 64-bit ARM Linux (arm64) with Debian's
# g++-aarch64-linux-gnu (scripts/packages/cross). Its long double is IEEE quad.
set(ORNAMENT_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORNAMENT_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
