# Start-up with effect files that do not load or link: the report with the compiler's words,
# then the end of the run with 1.
vorpane_test(app_effect_failure_test LABEL gpu
  SOURCES effect_failure_test.cpp
  DEPS app_engine_process vorpane_foundation)
