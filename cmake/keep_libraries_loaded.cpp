// Linked into the engine and every test of the sanitized build only (VORPANE_SANITIZE).
//
// The GL driver (Mesa's DRI driver, with the libraries it pulls in) is unloaded each time the
// last display using it closes, and loaded afresh by the next. The blocks it keeps are still
// there when LeakSanitizer checks at exit, but the driver's data that pointed to them is gone,
// and their allocation sites point into a library that is no longer mapped: the reports carry
// no library name, and tools/lsan.supp cannot name them. The leak checker has no switch to keep
// unloaded libraries, so here closing a library leaves it loaded. Every library then stays
// mapped until exit: what it still points to from its data is reachable, and what it dropped is
// reported under its name. The executable's own definition is found before the C library's by
// every caller, the libraries loaded later included (the link exports it, see
// cmake/Vorpane.cmake).

#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }
