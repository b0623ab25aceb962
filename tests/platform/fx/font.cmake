vorpane_test(fx_font_test
  SOURCES font_test.cpp
  DEPS vorpane_fx)
