vorpane_test(platform_gpu_closed_window_test LABEL gpu SOURCES closed_window_test.cpp
  DEPS vorpane_gpu PkgConfig::SDL2 PkgConfig::EPOXY)
