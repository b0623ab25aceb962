vorpane_test(scene_camera_test SOURCES camera_test.cpp DEPS vorpane_scene)
