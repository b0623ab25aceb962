# What the run's standard output holds when it is a file and the process is killed.
vorpane_test(app_console_test LABEL gpu
  SOURCES console_test.cpp
  DEPS app_engine_process vorpane_foundation)
