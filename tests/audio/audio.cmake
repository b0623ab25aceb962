vorpane_test(audio_test LABEL audio
  SOURCES space_test.cpp emitter_test.cpp callback_test.cpp occlusion_test.cpp reverb_test.cpp
  DEPS vorpane_audio)
target_compile_definitions(audio_test PRIVATE
  SOUND_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/platform/sound/data")
