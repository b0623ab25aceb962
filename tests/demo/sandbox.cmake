# The second demo level, the Tiled editor's sandbox map, played through the executable: the
# wanderer walks it end to end on the ground map made from its shapes.
find_package(ZLIB REQUIRED)
vorpane_test(demo_sandbox_test LABEL gpu
  SOURCES sandbox_test.cpp
  DEPS app_engine_process vorpane_foundation ZLIB::ZLIB)
target_compile_definitions(demo_sandbox_test PRIVATE VORPANE_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
