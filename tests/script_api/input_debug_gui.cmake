# The input, debug and GUI libraries, each driven from Lua in a real area.
vorpane_lua_test(script_input_library_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES input_library_test.cpp DEPS vorpane_script_api)
vorpane_lua_test(script_debug_library_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL gpu
  SOURCES debug_library_test.cpp
  DEPS vorpane_script_api vorpane_scene vorpane_os vorpane_fx PkgConfig::EPOXY)
target_compile_definitions(script_debug_library_test PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
vorpane_lua_test(script_gui_library_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  LABEL display SOURCES gui_library_test.cpp DEPS vorpane_script_api)
