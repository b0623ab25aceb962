# Draws the concepts page's pictures into a scratch folder and compares them with the committed
# ones, so the generator and docs/pictures cannot drift apart. ROOT is the source tree, PYTHON
# the interpreter, SCRATCH a folder it may fill.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${PYTHON} ${ROOT}/tools/make_concept_pictures.py ${SCRATCH}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tools/make_concept_pictures.py failed: ${result}")
endif()
file(GLOB drawn RELATIVE ${SCRATCH} ${SCRATCH}/*.png)
foreach(name IN LISTS drawn)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name}
                  ${ROOT}/docs/pictures/${name} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "docs/pictures/${name} differs from what tools/make_concept_pictures.py "
                        "draws: run it and commit the pictures")
  endif()
endforeach()
message(STATUS "concept pictures are current: ${drawn}")
