# The demo level run through the executable on the X server, clicked and read back. Labelled
# display (it needs the server) and threads, so the sanitizer and thread-sanitizer steps run the
# level's area workers too.
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xtst)
  message(FATAL_ERROR "the demo test needs the X test extension (libxtst-dev)")
endif()
vorpane_test(demo_run_test LABEL display threads
  SOURCES demo_test.cpp
  DEPS app_engine_process vorpane_fx vorpane_foundation X11::X11 X11::Xtst)
target_compile_definitions(demo_run_test PRIVATE
  VORPANE_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo"
  VORPANE_DEMO_REFERENCE="${CMAKE_CURRENT_SOURCE_DIR}/data/demo_last_frame.png"
  VORPANE_DEMO_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
# It moves the X server's pointer and keyboard focus, which tests running beside it must not see.
set(serial ${CMAKE_CURRENT_BINARY_DIR}/demo_run_test_serial.cmake)
file(WRITE ${serial} "if(demo_run_test_TESTS)\n  set_tests_properties(\${demo_run_test_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
