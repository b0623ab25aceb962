vorpane_test(host_lua_test
  SOURCES lua/script_args_test.cpp lua/script_vm_test.cpp lua/script_file_test.cpp
          lua/script_class_test.cpp lua/checks_test.cpp lua/lua_fixture.cpp
  DEPS vorpane_host)
target_compile_definitions(host_lua_test PRIVATE
  VORPANE_LUA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/lua/fixtures")
