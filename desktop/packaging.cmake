# The Debian package, built after the release build with `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grabwell-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Grabwell editor developers <maintainers@users.noreply.c-seed-3fd1f123.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Grabwell.ini item-pickup configuration file")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-window editor for the INI-style item-pickup configuration file
of a game's item-pickup module: a four-level tree of groups, subgroups,
item entries and property lines, opened, edited, previewed and saved, with
a built-in catalogue of 245 items. Text is kept as GBK bytes from file to
file and is never re-encoded.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links come from dpkg-shlibdeps. What Qt loads at run time is not
# linked, so it is named here: the SVG plugins draw the window icon, and the window's font is
# the one its texts are laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-wqy-microhei")
# Qt's own texts in Chinese (file dialogs, buttons, context menus); without them those texts
# are English and everything else works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
