# The command line and the game folder: what the command line decides, where the engine's own
# files come from, the session folders start-up tidies and the game --new writes; then the
# executable run with each option and each error.
vorpane_test(app_command_line_test
  SOURCES command_line_test.cpp game_folder_test.cpp
  DEPS vorpane_app)
target_compile_definitions(app_command_line_test PRIVATE
  VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  VORPANE_INSTALLED_CONTENT="${VORPANE_INSTALLED_CONTENT}")
vorpane_test(app_command_line_run_test LABEL gpu
  SOURCES command_line_run_test.cpp
  DEPS app_engine_process vorpane_foundation)
