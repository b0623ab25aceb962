vorpane_test(script_api_test
  SOURCES script_api_fixture.cpp manifest_test.cpp libraries_test.cpp sweep_test.cpp
          area_test.cpp resolver_test.cpp
  DEPS vorpane_script_api)
target_compile_definitions(script_api_test PRIVATE
  VORPANE_SCRIPT_API_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua"
  VORPANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
