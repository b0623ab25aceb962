vorpane_test(platform_sound_test LABEL audio
  SOURCES render_test.cpp channel_test.cpp
  DEPS vorpane_sound)
target_compile_definitions(platform_sound_test PRIVATE SOUND_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
