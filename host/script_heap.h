#pragma once
// The memory of one Lua state, kept apart from the engine's own heap.
//
// A script's objects are small (a table header is 56 bytes, a five-field table's nodes 320, a
// closure or a short string a few dozen), and a script walks them in the order it made them. On
// the process heap they interleave with whatever C++ made in between (an object and a sprite for
// every bunny table), so a loop over a script's tables drags the engine's data through the cache
// with them. Here blocks of up to `kLargestPooledBytes` are cut, in the order asked, from one
// address range reserved for the state, and a freed block goes back to a free list of its size
// class for the next block of that class; larger blocks come from malloc.
//
// What Lua relies on is kept: a failed allocation returns null and throws nothing, a shrink
// never fails, and the sizes Lua passes are its own accounting (collectgarbage("count") does not
// depend on this heap). A block's home is told by its address, not its size, so a block may move
// between the range and malloc as it grows and shrinks. The range is given back when the heap is
// destroyed, which must come after lua_close, since closing the state frees its memory through
// the heap. No lock: a heap serves one state, and a state is used by one thread at a time.

#include <cstddef>
#include <cstdint>

class ScriptHeapC {
 public:
  static constexpr std::size_t kGrainBytes = 8;
  static constexpr std::size_t kLargestPooledBytes = 512;

  // `reserveBytes` of address space, committed as it is used; with none (or when the system
  // gives none) every block comes from malloc.
  explicit ScriptHeapC(std::size_t reserveBytes = kDefaultReserveBytes);
  ~ScriptHeapC();
  ScriptHeapC(const ScriptHeapC&) = delete;
  ScriptHeapC& operator=(const ScriptHeapC&) = delete;

  // The lua_Alloc of a state made with lua_newstate(ScriptHeapC::Allocate, heap).
  static void* Allocate(void* heap, void* block, std::size_t oldBytes, std::size_t newBytes);

  bool IsPooled(const void* block) const {
    return reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(base_) <
           reservedBytes_;
  }
  // Bytes cut from the range so far, free-listed ones included.
  std::size_t UsedBytes() const { return static_cast<std::size_t>(top_ - base_); }

 private:
  static constexpr std::size_t kDefaultReserveBytes = std::size_t{256} << 20;
  static constexpr std::size_t kClasses = kLargestPooledBytes / kGrainBytes;

  struct FreeBlock {
    FreeBlock* next;
  };

  void* New(std::size_t bytes);
  void* NewPooled(std::size_t bytes);
  void Free(void* block, std::size_t bytes);
  void* Resize(void* block, std::size_t oldBytes, std::size_t newBytes);
  void* Cut(std::size_t bytes);
  bool Commit(std::size_t bytes);

  char* base_ = nullptr;
  std::size_t reservedBytes_ = 0;
  char* top_ = nullptr;
  char* committed_ = nullptr;
  FreeBlock* free_[kClasses] = {};
};
