vorpane_test(app_guide_test LABEL gpu
  SOURCES guide_test.cpp
  DEPS app_engine_process vorpane_foundation)
target_compile_definitions(app_guide_test PRIVATE VORPANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
