# Reload on save: the executable runs while the test saves its scripts.
vorpane_test(app_reload_on_save_test LABEL gpu
  SOURCES reload_on_save_test.cpp
  DEPS app_engine_process vorpane_foundation)
