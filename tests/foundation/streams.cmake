vorpane_test(foundation_streams_test LABEL unit threads SOURCES streams_test.cpp DEPS vorpane_foundation)
