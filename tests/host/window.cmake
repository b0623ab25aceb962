vorpane_test(host_window_test LABEL display SOURCES window_test.cpp DEPS vorpane_host)
vorpane_test(host_timer_input_test LABEL unit SOURCES timer_test.cpp input_driver_test.cpp
  DEPS vorpane_host)
