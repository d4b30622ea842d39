# Install layout and the Debian package. Included from the top CMakeLists.txt
# when the program itself is built.
include(GNUInstallDirs)

install(TARGETS kchess RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its help page in ../share/kchess beside its own folder.
install(FILES ${CMAKE_SOURCE_DIR}/resources/KCHESS.HTM DESTINATION ${CMAKE_INSTALL_DATADIR}/kchess)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.korvax.kchess.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.korvax.kchess.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME kchess.png)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kchess.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kchess)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Korvax Chess developers <kchess@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess for two people on two PCs joined by a TCP connection")
set(CPACK_PACKAGE_DESCRIPTION "Korvax Chess lets two people play chess from two computers joined by one
TCP connection: one copy is the server, the other connects as client.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The piece font is built in, but dialogs and lists need some system font;
# dpkg-shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
