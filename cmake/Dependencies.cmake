# Every outside library the engine links, found once here. All come from Debian packages that
# tools/install-deps.sh installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost REQUIRED COMPONENTS thread system filesystem date_time)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.2)
pkg_check_modules(LFS REQUIRED IMPORTED_TARGET lua5.2-filesystem)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# Tiled maps: their XML and their compressed layers.
find_package(pugixml REQUIRED)
find_package(ZLIB REQUIRED)
# stb_image is header-only (libstb-dev).
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(vorpane_stb INTERFACE)
target_include_directories(vorpane_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
