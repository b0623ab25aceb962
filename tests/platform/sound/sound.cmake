vorpane_test(platform_sound_test LABEL audio
  SOURCES system_test.cpp sound_file_test.cpp channel_test.cpp render_test.cpp settings_test.cpp
  DEPS vorpane_sound vorpane_os PkgConfig::SNDFILE)
target_compile_definitions(platform_sound_test PRIVATE SOUND_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
vorpane_test(platform_sound_cues_test LABEL unit SOURCES cues_test.cpp DEPS vorpane_sound)
