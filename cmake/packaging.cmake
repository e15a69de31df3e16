# The Debian package: `cpack -G DEB` in a build tree. Libraries the program
# links are found by dpkg-shlibdeps; the rest is named here.
set(CPACK_PACKAGE_NAME korvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVANEL")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Receive weather charts from HF fax broadcasts")
set(CPACK_PACKAGE_DESCRIPTION
    "KORVANEL receives the weather charts that coastal and meteorological stations send on short wave as facsimile (HF fax, WEFAX). Connect a short-wave receiver or an SDR program to the sound card: KORVANEL finds each transmission, draws the chart line by line and saves every picture, named by the time it was received.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KORVANEL maintainers <korvanel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon theme and the fonts the windows use; printing goes through CUPS
# where it is installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
