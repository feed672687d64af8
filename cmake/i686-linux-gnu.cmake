# Cross-compiling for 32-bit x86 Linux (i386) with Debian's
# g++-i686-linux-gnu (scripts/packages/cross). Its long double is the x87's.
set(ORNAMENT_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORNAMENT_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
