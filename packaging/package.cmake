# The Debian package of the program: `make deb`, or `cpack -G DEB` in a build
# folder. What it holds is what `cmake --install` puts under /usr, stripped,
# with the manual page compressed and the copyright and changelog that a
# Debian package carries (debian_docs.cmake adds those). Its dependencies are
# dpkg-shlibdeps' reading of the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leaftrim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "LEAFTRIM maintainers <maintainers@users.noreply.c-seed-e991e6e4.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive page formatter for plain text files")
set(CPACK_PACKAGE_DESCRIPTION
    "LEAFTRIM lays a plain text file out in pages: empty header rows, a top
header, a divider line, a sub header, the body lines, a bottom header and the
page number, each header justified on even and odd pages.

Its settings are filled in on a text screen in the terminal, with a preview
of the pages; a job saved from there also runs without the screen, in
scripts and pipes. The pages are written in code page 437 or UTF-8, with
CR LF or LF line ends.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font the pages on paper are drawn in, which no library links; and one
# with the glyphs of East Asian text, which DejaVu has none of (any of these
# will do).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei | fonts-droid-fallback")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
set(CPACK_LEAFTRIM_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_LEAFTRIM_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_LEAFTRIM_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_LEAFTRIM_STRIP ${CMAKE_STRIP})
# CPack would build every target of the tree first (its "preinstall"), the
# tests too, and at once in each test that packs: make deb builds the
# program, and the tests pack the tree they run in, built. (The build
# folder's own install target then builds nothing either; the top
# Makefile's `make install` builds first, `cmake --install` never did.)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
