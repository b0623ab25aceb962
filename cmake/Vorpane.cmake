# Shared build settings and the two helpers every folder uses.

add_library(vorpane_settings INTERFACE)
target_include_directories(vorpane_settings INTERFACE ${PROJECT_SOURCE_DIR})
if(VORPANE_CHECKED)
  target_compile_definitions(vorpane_settings INTERFACE VORPANE_CHECKED=1)
else()
  target_compile_definitions(vorpane_settings INTERFACE VORPANE_CHECKED=0)
endif()
target_compile_options(vorpane_settings INTERFACE -Wall -Wextra)
if(VORPANE_WERROR)
  target_compile_options(vorpane_settings INTERFACE -Werror)
endif()
if(VORPANE_SANITIZE)
  target_compile_options(vorpane_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vorpane_settings INTERFACE -fsanitize=address,undefined)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)

# vorpane_library(name SOURCES a.cpp ... DEPS lib ...)
# One static library per subsystem folder. A folder with headers only so far becomes an
# interface library, so the folders above it can link it already.
function(vorpane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC vorpane_settings ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vorpane_settings ${ARG_DEPS})
  endif()
endfunction()

# A subsystem folder whose sources are every .cpp file in it.
function(vorpane_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vorpane_library(${name} SOURCES ${sources} ${ARGN})
endfunction()

# vorpane_test(name LABEL unit|gpu|display|audio SOURCES ... DEPS ...)
# Each test case becomes its own CTest entry, discovered when CTest runs, so a
# crash in one case does not hide the others.
function(vorpane_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorpane_settings vorpane_test_support ${ARG_DEPS}
    GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300)
endfunction()
