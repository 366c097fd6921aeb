# SPDX-License-Identifier: MIT
# Installs the program the way a desktop expects it: the binary on PATH, a menu entry, the
# program picture as hicolor icons, AppStream metainfo, a manual page and the package's
# documents (the copyright and changelog of debian/, which builds the Debian package).
#   cmake --install build --prefix P
include(GNUInstallDirs)

# The program's id, reversed from the maker's web address (www.zrv.example). It names the
# desktop entry, the icons and the metainfo component alike.
set(PICTAVO_APP_ID example.zrv.pictavo)
set(PICTAVO_PACKAGE pictavo)
set(PICTAVO_ICON_SIZES 16 32 48 64 128 256)
set(_pkg ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS ZRVImmag RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_pkg}/${PICTAVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/${PICTAVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${PICTAVO_ICON_SIZES})
    install(FILES ${_pkg}/icons/${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${PICTAVO_APP_ID}.png)
endforeach()

# Manual page and changelog go in compressed, without a time stamp, so builds are
# reproducible.
set(_gz ${CMAKE_BINARY_DIR}/packaging)
set(_debian ${CMAKE_CURRENT_LIST_DIR}/../debian)
add_custom_command(OUTPUT ${_gz}/ZRVImmag.1.gz ${_gz}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gz}
    COMMAND gzip -9nc ${_pkg}/ZRVImmag.1 > ${_gz}/ZRVImmag.1.gz
    COMMAND gzip -9nc ${_debian}/changelog > ${_gz}/changelog.gz
    DEPENDS ${_pkg}/ZRVImmag.1 ${_debian}/changelog
    VERBATIM)
add_custom_target(pictavo_install_docs ALL DEPENDS ${_gz}/ZRVImmag.1.gz ${_gz}/changelog.gz)
install(FILES ${_gz}/ZRVImmag.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_debian}/copyright ${_gz}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PICTAVO_PACKAGE})
