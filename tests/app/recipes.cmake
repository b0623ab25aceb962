# The recipes of docs/recipes.md, each run through the executable; some read the window back or
# type on it through the X server.
find_package(X11 REQUIRED)
vorpane_test(app_recipes_test LABEL display
  SOURCES recipes_test.cpp
  DEPS app_engine_process vorpane_foundation X11::X11 X11::Xtst X11::Xcomposite)
target_compile_definitions(app_recipes_test PRIVATE VORPANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# A recipe that types or clicks moves the X server's focus and pointer, which tests running beside
# it must not see.
set(serial ${CMAKE_CURRENT_BINARY_DIR}/app_recipes_test_serial.cmake)
file(WRITE ${serial} "foreach(test IN LISTS app_recipes_test_TESTS)\n  if(test MATCHES \"keys|tool\")\n    set_tests_properties(\${test} PROPERTIES RUN_SERIAL TRUE)\n  endif()\nendforeach()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
