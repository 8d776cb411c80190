# The Debian package, made by CPack from the install rules: scripts/package, or
#   cmake --preset release && cmake --build --preset release --target package
# It holds what `cmake --install` puts in place, under /usr, plus the two files every Debian package
# carries in /usr/share/doc/quorvel: the licence (copyright) and the changelog. dpkg-shlibdeps (dpkg-dev)
# finds the libraries it depends on; scripts/ensure-deps package installs what this needs.
set(package_doc ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

# The licence in Debian's machine-readable copyright format, from LICENSE (the project's one copy).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n" "\n " licence " ${licence}")
# A blank line is " ." there; twice, as blank lines in a row share the line end between them.
string(REPLACE "\n \n" "\n .\n" licence "${licence}")
string(REPLACE "\n \n" "\n .\n" licence "${licence}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/copyright CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quorvel
Upstream-Contact: Quorvel developers <@QUORVEL_CONTACT_EMAIL@>
Source: @QUORVEL_HOMEPAGE@

Files: *
Copyright: 2026 The Quorvel developers
License: Expat
@licence@
]] @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${package_doc} COMPONENT doc)

install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${package_doc} doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <${QUORVEL_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUORVEL_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert HTML Help keyword indexes into HTML pages")
set(CPACK_PACKAGE_DESCRIPTION [[
Quorvel turns a keyword index of the HTML Help sitemap kind (an .hhk file,
or the one inside a compiled .chm help file) into a plain HTML page: the
keywords become headings and their topics become links.

It comes as a small desktop program, quorvel (pick a file, extract, edit,
save), and as a command-line converter, hhk2html, for scripts and builds,
which can also write a self-contained UTF-8 HTML5 page for the web.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The face whose metrics the window's fixed layout was drawn for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
include(CPack)
