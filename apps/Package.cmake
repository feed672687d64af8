# The Debian package: cpack -G DEB in the build folder writes
# ornament_VERSION_ARCH.deb with what `cmake --install` installs, under /usr,
# its dependencies worked out by dpkg-shlibdeps from the libraries the
# programs are linked with.
set(CPACK_PACKAGE_NAME ornament)
set(CPACK_PACKAGE_VENDOR "ornament")
set(CPACK_PACKAGE_CONTACT "ornament maintainers <ornament@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "ornament of wavy strokes and rosettes, drawn dot by dot and played back")
set(CPACK_PACKAGE_DESCRIPTION
    "A DOS full-screen animation re-created dot for dot: an ornament of wavy strokes
and rosettes is drawn on a 320 x 200, 16-colour screen with eight video pages,
then played back in an endless cycle so that the dots seem to run along the
lines. In a window, or in a terminal (ornament-term); ornament-record runs it
on a virtual clock and writes what it showed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminfo entries for direct colour (tmux-direct and the like).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ncurses-term)
include(CPack)
