# The cursor read on the X server while the pointer moves. It moves the server's pointer, which
# tests running beside it must not see, so it runs alone.
find_package(X11 REQUIRED)
vorpane_test(os_cursor_test LABEL display SOURCES cursor_test.cpp DEPS vorpane_os X11::X11)
set(serial ${CMAKE_CURRENT_BINARY_DIR}/os_cursor_test_serial.cmake)
file(WRITE ${serial} "if(os_cursor_test_TESTS)\n  set_tests_properties(\${os_cursor_test_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
