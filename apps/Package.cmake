# The Debian packages, both from one `cpack -G DEB` in the build folder:
#
#   ornament_VERSION_ARCH.deb        the programs, their man pages and what a
#                                    desktop lists
#   ornament-video_VERSION_ARCH.deb  the recorder's video module, alone on
#                                    FFmpeg's libraries
#
# with what `cmake --install` installs, under /usr, their dependencies worked
# out by dpkg-shlibdeps from the libraries they are linked with. FFmpeg
# brings about a hundred packages and 190 MB to a minimal system: only those
# who record videos need them.
set(CPACK_PACKAGE_NAME ornament)
set(CPACK_PACKAGE_VENDOR "ornament")
# The maintainers, as the project's commits name them.
set(CPACK_PACKAGE_CONTACT
    "Seed 2cfb56b3 maintainers <maintainers@users.noreply.c-seed-2cfb56b3.example>")
# Each package's description, its summary line first. (A summary common to
# both, CPACK_PACKAGE_DESCRIPTION_SUMMARY, would be put before each.)
set(CPACK_DEBIAN_MAIN_DESCRIPTION
    "DOS animation of wavy strokes and rosettes, drawn dot by dot
A DOS full-screen animation re-created dot for dot: an ornament of wavy strokes
and rosettes is drawn on a 320 x 200, 16-colour screen with eight video pages,
then played back in an endless cycle so that the dots seem to run along the
lines. In a window, in a terminal (ornament-term) or as a screensaver;
ornament-record runs it on a virtual clock and writes what it showed.")
set(CPACK_DEBIAN_VIDEO_DESCRIPTION
    "video output of ornament-record (MP4, on FFmpeg)
The module that ornament-record --video loads to write the whole run of the
ornament as an MP4 video (H.264), on FFmpeg's libraries. The other outputs
of ornament-record (GIF, PNG, WebP, traces) and the programs themselves do
without it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Its own screen's animation and a screensaver, as XScreenSaver's hacks are.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main video)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME ornament)
set(CPACK_DEBIAN_MAIN_PACKAGE_SHLIBDEPS ON)
# The terminfo entries for direct colour (tmux-direct and the like), and
# libdecor's plugin, without which SDL's Wayland window has no title bar on
# desktops that leave decorations to the client (GNOME, weston): it is only
# a Recommends of libdecor itself, which --no-install-recommends leaves out.
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS "ncurses-term, libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_MAIN_PACKAGE_SUGGESTS ornament-video)

set(CPACK_DEBIAN_VIDEO_PACKAGE_NAME ornament-video)
set(CPACK_DEBIAN_VIDEO_PACKAGE_SECTION video)
# dpkg-shlibdeps is run on the module by PackageVideo.cmake, at cpack's time,
# not by CPack: CPack would then also find a shared object under /usr/lib and
# call ldconfig from the package's scripts, for a private module that is
# never looked up by name.
set(CPACK_DEBIAN_VIDEO_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/PackageVideo.cmake
     INPUT ${CMAKE_CURRENT_LIST_DIR}/PackageVideo.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageVideo.cmake)
include(CPack)
