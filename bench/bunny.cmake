vorpane_bench(bunny_bench SOURCES bunny_bench.cpp DEPS vorpane_app PkgConfig::EPOXY)
target_compile_definitions(bunny_bench PRIVATE
  VORPANE_BUNNY_DIR="${PROJECT_SOURCE_DIR}/bench/bunny"
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
