# The part every cross toolchain file of the project shares: Debian's cross
# compiler for ORNAMENT_CROSS_TRIPLET (g++-<triplet>, scripts/packages/cross)
# with its libraries under /usr/<triplet>, the programs run under qemu's user
# mode (ORNAMENT_CROSS_QEMU), so that a test's commands run as they would here:
#   qemu-arm -L /usr/arm-linux-gnueabihf build-armhf/apps/ornament-record
# Usually with -DORNAMENT_TRACE_ONLY=ON. Libraries of the target come from
# Debian's multiarch packages (libpng-dev:armhf, scripts/packages/cross-armhf):
# their headers in /usr/include, their files and pkg-config's in
# /usr/lib/<triplet>, which CMake searches under / for the target's
# library architecture, never the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ORNAMENT_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ORNAMENT_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ORNAMENT_CROSS_TRIPLET} /)
set(CMAKE_LIBRARY_ARCHITECTURE ${ORNAMENT_CROSS_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ORNAMENT_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORNAMENT_CROSS_QEMU} -L /usr/${ORNAMENT_CROSS_TRIPLET})
