// Linked into every test of the sanitized build only (VORPANE_SANITIZE).
//
// The GL driver (Mesa's DRI driver, with the libraries it pulls in) is unloaded each time the
// last display using it closes, and loaded afresh by the next. The blocks it keeps are still
// there when LeakSanitizer checks at exit, but by then their allocation sites point into a
// library that is gone: the reports carry no library name, and tools/lsan.supp cannot name
// them. The leak checker has no switch to keep unloaded libraries, so here closing a library
// leaves it loaded: every library stays mapped until exit and the reports name it. The
// executable's own definition is found before the C library's by every caller, including the
// libraries loaded later (the link exports it, see tests/CMakeLists.txt).

#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }
