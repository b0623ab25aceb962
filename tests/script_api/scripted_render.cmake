# A scene built by a script in a real area, drawn by the frame pipeline and read back.
vorpane_lua_test(script_render_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL gpu
  SOURCES scripted_render_test.cpp
  DEPS vorpane_script_api vorpane_scene vorpane_os vorpane_fx PkgConfig::EPOXY)
target_compile_definitions(script_render_test PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
