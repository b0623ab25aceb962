vorpane_lua_test(host_lua_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua/fixtures
  SOURCES lua/script_args_test.cpp lua/script_vm_test.cpp lua/script_file_test.cpp
          lua/script_class_test.cpp lua/checks_test.cpp
  DEPS vorpane_host)
