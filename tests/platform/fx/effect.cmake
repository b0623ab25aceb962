vorpane_test(fx_effect_test LABEL gpu SOURCES effect_test.cpp
  DEPS vorpane_fx PkgConfig::SDL2 PkgConfig::EPOXY)
