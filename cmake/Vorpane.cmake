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
  # GCC 12 optimising sanitized code reports uninitialised reads inside the standard library's
  # regex and function internals that cannot happen; the plain builds keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(vorpane_settings INTERFACE -Wno-maybe-uninitialized)
  endif()
  target_link_options(vorpane_settings INTERFACE -fsanitize=address,undefined)
  # The engine and the tests keep every library they load until exit, so leak reports name the
  # library that made the block (see keep_libraries_loaded.cpp): an engine whose run ends
  # before its first frame unloads the GL driver. The executable exports its dlclose so that
  # libraries loaded later call it rather than the C library's.
  add_library(vorpane_keep_libraries OBJECT ${CMAKE_CURRENT_LIST_DIR}/keep_libraries_loaded.cpp)
  target_link_libraries(vorpane_keep_libraries PRIVATE vorpane_settings)
  target_link_options(vorpane_keep_libraries INTERFACE -Wl,--export-dynamic-symbol=dlclose)
endif()
if(VORPANE_TSAN)
  target_compile_options(vorpane_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vorpane_settings INTERFACE -fsanitize=thread)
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

# vorpane_test(name LABEL unit|gpu|display|audio [threads] SOURCES ... DEPS ...)
# Each test case becomes its own CTest entry, discovered when CTest runs, so a
# crash in one case does not hide the others. The label threads marks tests that run threads:
# the ThreadSanitizer step builds and runs only those (target vorpane_threaded_tests).
function(vorpane_test name)
  cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorpane_settings vorpane_test_support ${ARG_DEPS}
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM vorpane_test_support)
  if(TARGET vorpane_keep_libraries)
    target_link_libraries(${name} PRIVATE vorpane_keep_libraries)
  endif()
  if(VORPANE_TEST_LAUNCHER)
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${VORPANE_TEST_LAUNCHER}")
  endif()
  if(threads IN_LIST ARG_LABEL)
    add_dependencies(vorpane_threaded_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
  # The labels are a list, which gtest_discover_tests would flatten into its property list: they
  # are set on the discovered cases by a file CTest reads after the discovery. Every case gets the
  # sound library's null output: no test listens, and a machine's sound server (with threads the
  # sanitizers cannot see into) must not decide whether a test passes.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABEL}\" ENVIRONMENT ALSOFT_DRIVERS=null)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()

# vorpane_test_library(name SOURCES ... DEPS ...): a fixture several test executables of a folder
# share, compiled once, with the flags and precompiled header of the tests.
function(vorpane_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC vorpane_settings vorpane_test_support ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM vorpane_test_support)
  if(VORPANE_TEST_LAUNCHER)
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${VORPANE_TEST_LAUNCHER}")
  endif()
endfunction()

# vorpane_test_alone(name): the executable's cases run with no other test beside them, for tests
# that move the X server's pointer or keyboard focus.
function(vorpane_test_alone name)
  set(serial ${CMAKE_CURRENT_BINARY_DIR}/${name}_serial.cmake)
  file(WRITE ${serial} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
endfunction()
