vorpane_bench(pipeline_bench SOURCES pipeline_bench.cpp
  DEPS vorpane_scene vorpane_os PkgConfig::EPOXY)
target_compile_definitions(pipeline_bench PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
