# Errors drawn over the frame: the overlay's entries, then the executable on the X server, read
# back before and after the overlay's key.
vorpane_test(app_error_overlay_test
  SOURCES error_overlay_test.cpp
  DEPS vorpane_app)

find_package(X11 REQUIRED)
vorpane_test(app_errors_on_screen_test LABEL display
  SOURCES errors_on_screen_test.cpp
  DEPS app_engine_process vorpane_foundation X11::X11 X11::Xtst)
# It moves the X server's keyboard focus, which tests running beside it must not see.
set(serial ${CMAKE_CURRENT_BINARY_DIR}/app_errors_on_screen_test_serial.cmake)
file(WRITE ${serial} "if(app_errors_on_screen_test_TESTS)\n  set_tests_properties(\${app_errors_on_screen_test_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
