# Saved files seen through inotify, as reload on save needs them.
vorpane_test(os_file_watch_test LABEL unit SOURCES file_watch_test.cpp DEPS vorpane_os)
