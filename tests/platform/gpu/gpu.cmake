vorpane_test(platform_gpu_test LABEL gpu SOURCES gpu_device_test.cpp DEPS vorpane_gpu PkgConfig::SDL2 PkgConfig::EPOXY)
