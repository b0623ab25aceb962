vorpane_test(os_input_test LABEL unit SOURCES input_test.cpp counter_test.cpp DEPS vorpane_os)
