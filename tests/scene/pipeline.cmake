vorpane_test(scene_pipeline_test LABEL gpu
  SOURCES pipeline_test.cpp
  DEPS vorpane_scene vorpane_os vorpane_fx PkgConfig::EPOXY)
target_compile_definitions(scene_pipeline_test PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  VORPANE_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/reference")
