# How a run ends: the close message (sent through the X server, so it needs a display), the
# interrupt signals, and an area killed while it loads.
find_package(X11 REQUIRED)
vorpane_test(app_exit_test LABEL display
  SOURCES exit_test.cpp
  DEPS app_engine_process vorpane_foundation X11::X11)
