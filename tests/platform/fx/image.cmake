vorpane_test(fx_image_test SOURCES image_test.cpp DEPS vorpane_fx)
