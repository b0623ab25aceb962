vorpane_bench(sound_bench SOURCES sound_bench.cpp DEPS vorpane_sound)
target_compile_definitions(sound_bench PRIVATE
  SOUND_FIXTURE="${PROJECT_SOURCE_DIR}/tests/platform/sound/data/tone_cues.wav")
