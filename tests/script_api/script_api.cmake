vorpane_lua_test(script_api_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES manifest_test.cpp libraries_test.cpp sweep_test.cpp area_test.cpp resolver_test.cpp
          kit_test.cpp
  DEPS vorpane_script_api)
