#include "host/script_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORPANE_SCRIPT_HEAP_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORPANE_SCRIPT_HEAP_LSAN 1
#endif
#if defined(VORPANE_SCRIPT_HEAP_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Committing a page at a time would make a system call of every 4 KiB a script allocates.
constexpr std::size_t kCommitStepBytes = std::size_t{256} << 10;

std::size_t ClassOf(std::size_t bytes) { return (bytes - 1) / ScriptHeapC::kGrainBytes; }
std::size_t ClassBytes(std::size_t index) { return (index + 1) * ScriptHeapC::kGrainBytes; }

}  // namespace

ScriptHeapC::ScriptHeapC(std::size_t reserveBytes) {
  if (reserveBytes == 0) return;
  // Address space only: pages count as memory once Commit opens them and a script touches them.
  void* range =
      mmap(nullptr, reserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return;
  base_ = static_cast<char*>(range);
  reservedBytes_ = reserveBytes;
  top_ = committed_ = base_;
#if defined(VORPANE_SCRIPT_HEAP_LSAN)
  // Lua's larger blocks (big strings, arrays) come from malloc and may be pointed to only from
  // here: the leak checker must read the range as it reads the heap.
  __lsan_register_root_region(base_, reservedBytes_);
#endif
}

ScriptHeapC::~ScriptHeapC() {
  if (base_ == nullptr) return;
#if defined(VORPANE_SCRIPT_HEAP_LSAN)
  __lsan_unregister_root_region(base_, reservedBytes_);
#endif
  munmap(base_, reservedBytes_);
}

void* ScriptHeapC::Allocate(void* heap, void* block, std::size_t oldBytes, std::size_t newBytes) {
  auto* self = static_cast<ScriptHeapC*>(heap);
  if (newBytes == 0) {
    self->Free(block, oldBytes);
    return nullptr;
  }
  // Without a block, Lua passes the kind of object in `oldBytes`, not a size.
  if (block == nullptr) return self->New(newBytes);
  return self->Resize(block, oldBytes, newBytes);
}

void* ScriptHeapC::New(std::size_t bytes) {
  if (bytes <= kLargestPooledBytes) {
    if (void* block = NewPooled(bytes)) return block;
  }
  return std::malloc(bytes);
}

void* ScriptHeapC::NewPooled(std::size_t bytes) {
  FreeBlock*& head = free_[ClassOf(bytes)];
  if (head != nullptr) {
    FreeBlock* block = head;
    head = block->next;
    return block;
  }
  return Cut(ClassBytes(ClassOf(bytes)));
}

void ScriptHeapC::Free(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (!IsPooled(block)) {
    std::free(block);
    return;
  }
  // A pooled block is at least as large as the size Lua last gave it (a failed shrink keeps
  // the larger block), so the class of that size can always take it.
  auto* freed = static_cast<FreeBlock*>(block);
  FreeBlock*& head = free_[ClassOf(std::max<std::size_t>(bytes, 1))];
  freed->next = head;
  head = freed;
}

void* ScriptHeapC::Resize(void* block, std::size_t oldBytes, std::size_t newBytes) {
  const bool pooled = IsPooled(block);
  if (pooled && newBytes <= kLargestPooledBytes && ClassOf(newBytes) == ClassOf(oldBytes)) {
    return block;
  }
  if (!pooled && newBytes > kLargestPooledBytes) {
    void* moved = std::realloc(block, newBytes);
    // Lua counts on a shrink never failing: the old block is large enough.
    if (moved == nullptr && newBytes <= oldBytes) return block;
    return moved;
  }
  void* moved = New(newBytes);
  if (moved == nullptr) return newBytes <= oldBytes ? block : nullptr;
  std::memcpy(moved, block, std::min(oldBytes, newBytes));
  Free(block, oldBytes);
  return moved;
}

void* ScriptHeapC::Cut(std::size_t bytes) {
  if (static_cast<std::size_t>(committed_ - top_) < bytes && !Commit(bytes)) return nullptr;
  void* block = top_;
  top_ += bytes;
  return block;
}

bool ScriptHeapC::Commit(std::size_t bytes) {
  const std::size_t left = reservedBytes_ - static_cast<std::size_t>(committed_ - base_);
  const std::size_t step = std::min(std::max(bytes, kCommitStepBytes), left);
  if (step < bytes - static_cast<std::size_t>(committed_ - top_)) return false;
  if (mprotect(committed_, step, PROT_READ | PROT_WRITE) != 0) return false;
  committed_ += step;
  return true;
}
