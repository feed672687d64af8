# Cross-compiling for 64-bit little-endian POWER (ppc64el) with Debian's
# g++-powerpc64le-linux-gnu (scripts/packages/cross). Its long double is IBM's pair of doubles.
set(ORNAMENT_CROSS_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(ORNAMENT_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
