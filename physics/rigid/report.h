#pragma once
// The assertion sink of the rigid-body library. A broken precondition prints what failed and
// where to the standard error stream and ends the process: nothing in the library throws, and
// no caller can carry on with a corrupted world.

#include <cstddef>

enum rbSeverity { rbSeverityError = 0, rbSeverityWarning = 1 };

// Prints the report; an error then aborts, a warning returns.
void rbReportAssertion(rbSeverity severity, const char* condition, const char* file, int line,
                       const char* format, ...) __attribute__((format(printf, 5, 6)));

// The condition's own text is what the report shows, so call sites spell it as it should read.
#define rbAssertHard(condition, ...)                                                   \
  do {                                                                                 \
    if (!(condition))                                                                  \
      rbReportAssertion(rbSeverityError, #condition, __FILE__, __LINE__, __VA_ARGS__); \
  } while (0)

#ifndef VORPANE_CHECKED
#define VORPANE_CHECKED 1
#endif
// Input checks that only the checked configuration pays for (bad values from the caller, where
// the release configuration trusts the layer above).
inline constexpr bool rbChecked = VORPANE_CHECKED != 0;
#define rbAssertChecked(condition, ...)                                                \
  do {                                                                                 \
    if (rbChecked && !(condition))                                                     \
      rbReportAssertion(rbSeverityError, #condition, __FILE__, __LINE__, __VA_ARGS__); \
  } while (0)

// Memory of the library comes from the C allocator. Running out of it ends the process through
// the sink rather than leaving a half-built record behind.
void* rbCalloc(size_t count, size_t size);
void* rbRealloc(void* block, size_t size);
// Zero-filled, starting a cache line: records the solver reads in every iteration (bodies, pooled
// blocks) then span as few lines as their size allows. std::free releases it.
enum { RB_CACHE_LINE = 64 };
void* rbCallocLine(size_t size);
