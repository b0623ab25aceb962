vorpane_bench(sprite_gbuffer_bench SOURCES sprite_gbuffer_bench.cpp
  DEPS vorpane_scene vorpane_os PkgConfig::EPOXY)
target_compile_definitions(sprite_gbuffer_bench PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
