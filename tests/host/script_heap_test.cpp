// A Lua state's own heap: blocks must keep their contents as Lua grows and shrinks them across
// the pooled range and malloc, and a state must run the same on it as on the process heap, also
// when the range runs out or was never given.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>

#include "host/script_heap.h"

namespace {

void* Allocate(ScriptHeapC& heap, void* block, std::size_t oldBytes, std::size_t newBytes) {
  return ScriptHeapC::Allocate(&heap, block, oldBytes, newBytes);
}

void Fill(void* block, std::size_t bytes, unsigned char seed) {
  auto* bytesOf = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) bytesOf[i] = static_cast<unsigned char>(seed + i);
}

bool Holds(const void* block, std::size_t bytes, unsigned char seed) {
  const auto* bytesOf = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (bytesOf[i] != static_cast<unsigned char>(seed + i)) return false;
  }
  return true;
}

TEST(ScriptHeapTest, ResizeKeepsContentsAcrossPoolAndMalloc) {
  enum Place { kStays, kMoves, kMallocDecides };
  struct Row {
    std::size_t from, to;
    bool pooledAfter;
    Place place;
  };
  const Row rows[] = {
      {50, 56, true, kStays},               // one size class: grows where it lies
      {56, 320, true, kMoves},              // a table's nodes growing
      {320, 40, true, kMoves},              // shrinking frees the larger class
      {320, 4096, false, kMoves},           // past the largest class: to malloc
      {4096, 8192, false, kMallocDecides},  // malloc to malloc
      {4096, 100, true, kMoves},            // a large block shrunk back into the range
      {512, 513, false, kMoves},            // the edge of the largest class
  };
  ScriptHeapC heap;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
    void* block = Allocate(heap, nullptr, LUA_TTABLE, row.from);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.IsPooled(block), row.from <= ScriptHeapC::kLargestPooledBytes);
    Fill(block, row.from, static_cast<unsigned char>(row.from));
    void* moved = Allocate(heap, block, row.from, row.to);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(Holds(moved, std::min(row.from, row.to), static_cast<unsigned char>(row.from)));
    EXPECT_EQ(heap.IsPooled(moved), row.pooledAfter);
    if (row.place != kMallocDecides) {
      EXPECT_EQ(moved == block, row.place == kStays);
    }
    // The whole new size is usable.
    Fill(moved, row.to, 7);
    EXPECT_EQ(Allocate(heap, moved, row.to, 0), nullptr);
  }
  EXPECT_EQ(Allocate(heap, nullptr, 0, 0), nullptr);
}

TEST(ScriptHeapTest, FreedBlockServesTheNextOfItsClassOnly) {
  ScriptHeapC heap;
  void* table = Allocate(heap, nullptr, LUA_TTABLE, 56);
  void* other = Allocate(heap, nullptr, LUA_TTABLE, 56);
  Allocate(heap, table, 56, 0);
  void* larger = Allocate(heap, nullptr, LUA_TSTRING, 64);
  EXPECT_NE(larger, table);
  void* again = Allocate(heap, nullptr, LUA_TSTRING, 49);
  EXPECT_EQ(again, table);
  Allocate(heap, other, 56, 0);
  Allocate(heap, larger, 64, 0);
  Allocate(heap, again, 49, 0);
}

// Tables of every shape, strings, closures, garbage and an array past the largest class: the
// result and Lua's own count of its memory must not depend on the heap under it.
const char* kWorkload = R"(
  local keep, sum = {}, 0
  for i = 1, 20000 do
    local t = {x = i, y = i * 2, name = 'item' .. i}
    for j = 1, i % 9 do t[j] = j end
    if i % 3 == 0 then keep[#keep + 1] = t end
    local f = function() return t.x + t.y end
    sum = sum + f() + #t.name
  end
  local big = {}
  for i = 1, 50000 do big[i] = i end
  for i = 1, #keep, 2 do keep[i] = nil end
  big = nil
  collectgarbage()
  local left = 0
  for _, t in pairs(keep) do left = left + t.x end
  return sum + left
)";

struct Outcome {
  double result = 0;
  int kilobytes = 0;
  int bytes = 0;
};

Outcome RunWorkload(lua_State* state) {
  Outcome outcome;
  luaL_openlibs(state);
  EXPECT_EQ(luaL_dostring(state, kWorkload), LUA_OK) << lua_tostring(state, -1);
  outcome.result = lua_tonumber(state, -1);
  lua_settop(state, 0);
  lua_gc(state, LUA_GCCOLLECT, 0);
  outcome.kilobytes = lua_gc(state, LUA_GCCOUNT, 0);
  outcome.bytes = lua_gc(state, LUA_GCCOUNTB, 0);
  return outcome;
}

TEST(ScriptHeapTest, StateRunsAsOnTheProcessHeap) {
  lua_State* plain = luaL_newstate();
  ASSERT_NE(plain, nullptr);
  const Outcome expected = RunWorkload(plain);
  lua_close(plain);

  // The default range; one that runs out early, so blocks continue from malloc and mix with
  // pooled ones; none at all.
  for (std::size_t reserve : {std::size_t{256} << 20, std::size_t{64} << 10, std::size_t{0}}) {
    SCOPED_TRACE(reserve);
    auto* heap = new ScriptHeapC(reserve);
    lua_State* state = lua_newstate(ScriptHeapC::Allocate, heap);
    ASSERT_NE(state, nullptr);
    const Outcome outcome = RunWorkload(state);
    EXPECT_EQ(outcome.result, expected.result);
    EXPECT_EQ(outcome.kilobytes, expected.kilobytes);
    EXPECT_EQ(outcome.bytes, expected.bytes);
    if (reserve == 0) {
      EXPECT_EQ(heap->UsedBytes(), 0u);
    } else {
      EXPECT_GT(heap->UsedBytes(), std::min<std::size_t>(reserve / 2, std::size_t{1} << 20));
      EXPECT_LE(heap->UsedBytes(), reserve);
    }
    lua_close(state);
    delete heap;
  }
}

}  // namespace
