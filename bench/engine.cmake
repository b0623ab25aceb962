vorpane_bench(engine_bench SOURCES engine_bench.cpp DEPS vorpane_world)
add_dependencies(engine_bench Vorpane)
target_compile_definitions(engine_bench PRIVATE
  VORPANE_EXECUTABLE="$<TARGET_FILE:Vorpane>"
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
