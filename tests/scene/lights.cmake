vorpane_test(scene_lights_test
  SOURCES projection_shape_test.cpp occlusion_space_test.cpp light_test.cpp
    light_space_test.cpp
  DEPS vorpane_scene)
