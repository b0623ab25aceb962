# The frame profiler: its frames and bars, then the executable on the X server, read back with
# the profiler shown and hidden.
vorpane_test(app_frame_profiler_test
  SOURCES frame_profiler_test.cpp
  DEPS vorpane_app)

find_package(X11 REQUIRED)
vorpane_test(app_frame_profiler_screen_test LABEL display
  SOURCES frame_profiler_screen_test.cpp
  DEPS app_engine_process vorpane_foundation X11::X11 X11::Xtst)
# It moves the X server's keyboard focus, which tests running beside it must not see.
set(serial ${CMAKE_CURRENT_BINARY_DIR}/app_frame_profiler_screen_test_serial.cmake)
file(WRITE ${serial} "if(app_frame_profiler_screen_test_TESTS)\n  set_tests_properties(\${app_frame_profiler_screen_test_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
