# The input, debug and GUI libraries, each driven from Lua in a real area.
foreach(library input debug gui)
  set(label unit)
  if(library STREQUAL "debug")
    set(label gpu)
  elseif(library STREQUAL "gui")
    set(label display)
  endif()
  vorpane_test(script_${library}_library_test LABEL ${label}
    SOURCES script_api_fixture.cpp ${library}_library_test.cpp
    DEPS vorpane_script_api)
  target_compile_definitions(script_${library}_library_test PRIVATE
    VORPANE_SCRIPT_API_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua"
    VORPANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORPANE_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
endforeach()
target_link_libraries(script_debug_library_test PRIVATE vorpane_scene vorpane_os vorpane_fx
  PkgConfig::EPOXY)
