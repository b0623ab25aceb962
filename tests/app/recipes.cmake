vorpane_test(app_recipes_test LABEL gpu
  SOURCES recipes_test.cpp
  DEPS app_engine_process vorpane_foundation)
target_compile_definitions(app_recipes_test PRIVATE VORPANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
