vorpane_test(host_editor_test LABEL display SOURCES editor_test.cpp DEPS vorpane_host)
vorpane_test(host_editor_dialogs_test LABEL unit SOURCES editor_dialogs_test.cpp DEPS vorpane_host)
