# Reports repeated frame after frame, written once on the console when the game asks.
vorpane_test(app_repeated_reports_test LABEL gpu
  SOURCES repeated_reports_test.cpp
  DEPS app_engine_process vorpane_foundation)
