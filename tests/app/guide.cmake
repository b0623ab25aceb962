vorpane_test(app_guide_test LABEL gpu
  SOURCES guide_test.cpp
  DEPS vorpane_foundation)
add_dependencies(app_guide_test Vorpane)
target_compile_definitions(app_guide_test PRIVATE
  VORPANE_EXECUTABLE="$<TARGET_FILE:Vorpane>"
  VORPANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
