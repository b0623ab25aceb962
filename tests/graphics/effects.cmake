vorpane_test(graphics_effects_test LABEL gpu SOURCES effects_test.cpp
  DEPS vorpane_graphics vorpane_os PkgConfig::EPOXY)
target_compile_definitions(graphics_effects_test PRIVATE
  VORPANE_TEST_EFFECT="${CMAKE_CURRENT_SOURCE_DIR}/effects/test_effect.fx")
vorpane_test(graphics_mesh_test SOURCES mesh_test.cpp DEPS vorpane_graphics)
