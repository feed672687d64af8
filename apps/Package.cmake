# The Debian package: cpack -G DEB in the build folder writes
# ornament_VERSION_ARCH.deb with what `cmake --install` installs, under /usr,
# its dependencies worked out by dpkg-shlibdeps from the libraries the
# programs are linked with.
set(CPACK_PACKAGE_NAME ornament)
set(CPACK_PACKAGE_VENDOR "ornament")
# The maintainers, as the project's commits name them.
set(CPACK_PACKAGE_CONTACT
    "Seed 2cfb56b3 maintainers <maintainers@users.noreply.c-seed-2cfb56b3.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS animation of wavy strokes and rosettes, drawn dot by dot")
set(CPACK_PACKAGE_DESCRIPTION
    "A DOS full-screen animation re-created dot for dot: an ornament of wavy strokes
and rosettes is drawn on a 320 x 200, 16-colour screen with eight video pages,
then played back in an endless cycle so that the dots seem to run along the
lines. In a window, in a terminal (ornament-term) or as an XScreenSaver hack;
ornament-record runs it on a virtual clock and writes what it showed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Its own screen's animation and a screensaver, as XScreenSaver's hacks are.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminfo entries for direct colour (tmux-direct and the like), and
# libdecor's plugin, without which SDL's Wayland window has no title bar on
# desktops that leave decorations to the client (GNOME, weston): it is only
# a Recommends of libdecor itself, which --no-install-recommends leaves out.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ncurses-term, libdecor-0-plugin-1-cairo")
include(CPack)
