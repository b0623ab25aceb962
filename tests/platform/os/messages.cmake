vorpane_test(os_messages_test LABEL unit threads SOURCES messages_test.cpp DEPS vorpane_os)
