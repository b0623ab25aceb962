vorpane_test(scene_particles_test SOURCES particles_test.cpp DEPS vorpane_scene)
vorpane_test(scene_particle_render_test LABEL gpu SOURCES particle_render_test.cpp
  DEPS vorpane_scene vorpane_os PkgConfig::EPOXY)
target_compile_definitions(scene_particle_render_test PRIVATE
  VORPANE_PARTICLE_EFFECT="${CMAKE_CURRENT_SOURCE_DIR}/effects/particle_effect.fx")
