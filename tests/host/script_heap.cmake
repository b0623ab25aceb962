vorpane_test(host_script_heap_test LABEL unit SOURCES script_heap_test.cpp DEPS vorpane_host)
