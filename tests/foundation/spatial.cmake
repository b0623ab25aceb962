vorpane_test(foundation_spatial_test
  SOURCES spatial_hash_test.cpp outline_test.cpp analytic_circle_test.cpp
  DEPS vorpane_foundation)
