vorpane_test(scene_render_test LABEL gpu
  SOURCES sprite_render_test.cpp render_resources_test.cpp
  DEPS vorpane_scene vorpane_os PkgConfig::EPOXY)
target_compile_definitions(scene_render_test PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  VORPANE_PROBE_EFFECT="${CMAKE_CURRENT_SOURCE_DIR}/effects/probe.fx")
