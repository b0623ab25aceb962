#include "bench/allocation_count.h"

#include <cstddef>

// The C library's own entry points, which the wrappers below hand every call to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace vpbench {
bool gCountAllocations = false;
long gAllocations = 0;
}  // namespace vpbench

extern "C" void* malloc(size_t size) {
  if (vpbench::gCountAllocations) vpbench::gAllocations++;
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  if (vpbench::gCountAllocations) vpbench::gAllocations++;
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  if (vpbench::gCountAllocations) vpbench::gAllocations++;
  return __libc_realloc(block, size);
}
extern "C" void free(void* block) { __libc_free(block); }
