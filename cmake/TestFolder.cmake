# A test folder shared by several pieces of work: each piece keeps its tests in its own
# NAME.cmake file here, so adding one never edits another's lines.
file(GLOB parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
foreach(part IN LISTS parts)
  include(${part})
endforeach()
