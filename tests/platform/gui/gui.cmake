vorpane_test(platform_gui_controls_test LABEL display SOURCES controls_test.cpp DEPS vorpane_gui)
vorpane_test(platform_gui_dialogs_test LABEL display SOURCES dialogs_test.cpp DEPS vorpane_gui)
vorpane_test(platform_gui_real_dialogs_test LABEL display SOURCES real_dialogs_test.cpp DEPS vorpane_gui PkgConfig::GTK3)
