# Cross-compiling for IBM Z Linux, big-endian (s390x) with Debian's
# g++-s390x-linux-gnu (scripts/packages/cross). Its long double is IEEE quad.
set(ORNAMENT_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ORNAMENT_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
