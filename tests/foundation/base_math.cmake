vorpane_test(foundation_unique_id_test LABEL unit threads SOURCES unique_id_test.cpp DEPS vorpane_foundation)
vorpane_test(foundation_graph_test SOURCES graph_test.cpp DEPS vorpane_foundation)
vorpane_test(foundation_toolkit_test
  SOURCES vector_test.cpp matrix_test.cpp random_test.cpp DEPS vorpane_foundation)
