# Script-built tool windows through the real start-up path (they need an X display).
vorpane_test(app_script_window_test LABEL display
  SOURCES script_window_test.cpp
  DEPS app_engine_process vorpane_foundation)
