/*
 * Reports failed assertions on the standard error stream and wraps the C allocator so that running
 * out of memory goes through the same report.
 */
#include "physics/rigid/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void rbReportAssertion(rbSeverity severity, const char* condition, const char* file, int line,
                       const char* format, ...) {
  std::fputs(
      severity == rbSeverityError ? "Aborting due to rigid-body error: " : "Rigid-body warning: ",
      stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  std::fprintf(stderr, "\tFailed condition: %s\n", condition);
  std::fprintf(stderr, "\tSource:%s:%d\n", file, line);
  if (severity == rbSeverityError) std::abort();
}

void* rbCalloc(size_t count, size_t size) {
  void* block = std::calloc(count, size);
  // A zero count or size may lawfully return null, so that case is not treated as running out.
  rbAssertHard(block || count == 0 || size == 0, "Out of memory: %zu bytes.", count * size);
  return block;
}

void* rbCallocLine(size_t size) {
  // std::aligned_alloc wants a size that is a multiple of the alignment; 100 bytes round up to
  // 128.
  size_t rounded = (size + RB_CACHE_LINE - 1) / RB_CACHE_LINE * RB_CACHE_LINE;
  void* block = std::aligned_alloc(RB_CACHE_LINE, rounded);
  rbAssertHard(block, "Out of memory: %zu bytes.", rounded);
  // std::aligned_alloc does not zero memory, so the block is cleared here to match rbCalloc.
  std::memset(block, 0, rounded);
  return block;
}

void* rbRealloc(void* block, size_t size) {
  void* grown = std::realloc(block, size);
  rbAssertHard(grown || size == 0, "Out of memory: %zu bytes.", size);
  return grown;
}
