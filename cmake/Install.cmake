# `cmake --install` and the Debian package (`cpack` in the build folder), laid out as the top
# CMakeLists.txt says. A game folder holds only the game: what every game needs comes from the
# content folder installed here.

install(TARGETS Vorpane RUNTIME DESTINATION ${VORPANE_INSTALL_PROGRAM_DIR})
install(TARGETS vorpane_gui_gtk LIBRARY DESTINATION ${VORPANE_INSTALL_PROGRAM_DIR})
# bin/Vorpane is a relative link, so the executable sees its own folder (and so its module and
# its content) wherever the tree is unpacked.
file(RELATIVE_PATH vorpane_link_target /${CMAKE_INSTALL_BINDIR} /${VORPANE_INSTALL_PROGRAM_DIR}/Vorpane)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install-links)
file(CREATE_LINK ${vorpane_link_target} ${CMAKE_CURRENT_BINARY_DIR}/install-links/Vorpane SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install-links/Vorpane DESTINATION ${CMAKE_INSTALL_BINDIR})

# What a run writes into a game folder stays out of the copies.
set(vorpane_run_leftovers
  PATTERN "Recycle" EXCLUDE PATTERN "Temp" EXCLUDE PATTERN "Engine Error Logs" EXCLUDE
  PATTERN ".gitignore" EXCLUDE)
install(DIRECTORY content/ DESTINATION ${VORPANE_INSTALL_DATA_DIR}/content ${vorpane_run_leftovers})
install(DIRECTORY demo/ DESTINATION ${VORPANE_INSTALL_DATA_DIR}/demo ${vorpane_run_leftovers})
install(FILES README.md DESTINATION ${VORPANE_INSTALL_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${VORPANE_INSTALL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpane)
set(CPACK_PACKAGE_VENDOR "Vorpane")
set(CPACK_PACKAGE_CONTACT "Vorpane developers <vorpane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D game engine driven by Lua scripts")
set(CPACK_PACKAGE_DESCRIPTION
  "Runs a game folder of Lua 5.2 scripts and media: normal-mapped sprites, 2D lights with\n\
shadows, rigid-body physics, navigation and positional audio. Includes the demo level.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries no debug information (a release build's is most of its size).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the executable and its module link are found by dpkg-shlibdeps; what is
# only opened at run time is named here: the GL and EGL libraries and drivers libepoxy and SDL
# load, and the fonts the on-screen text uses.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, fonts-dejavu-core")
include(CPack)
