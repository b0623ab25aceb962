vorpane_test(foundation_objmodel_test
  SOURCES ref_test.cpp handle_test.cpp object_cache_test.cpp vorurozez_cache_test.cpp database_test.cpp
  DEPS vorpane_foundation)
