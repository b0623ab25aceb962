# Tiled maps through the script API: the library's functions on small maps, and frames of the
# editor's example maps held against the editor's own pictures (tmxrasterizer, Debian's tiled).
vorpane_lua_test(script_tiled_render_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL gpu
  SOURCES tiled_render_test.cpp
  DEPS vorpane_script_api vorpane_scene vorpane_os vorpane_fx PkgConfig::EPOXY ZLIB::ZLIB)
target_compile_definitions(script_tiled_render_test PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
vorpane_lua_test(script_tiled_library_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES tiled_library_test.cpp DEPS vorpane_script_api)
