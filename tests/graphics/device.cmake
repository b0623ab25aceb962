vorpane_test(graphics_device_test LABEL gpu SOURCES graphics_device_test.cpp
  DEPS vorpane_graphics vorpane_os PkgConfig::EPOXY)
vorpane_test(graphics_pixel_buffer_test LABEL gpu SOURCES pixel_buffer_test.cpp
  DEPS vorpane_graphics vorpane_os PkgConfig::EPOXY)
vorpane_test(graphics_render_states_test LABEL gpu SOURCES render_states_test.cpp
  DEPS vorpane_graphics vorpane_os PkgConfig::EPOXY)
