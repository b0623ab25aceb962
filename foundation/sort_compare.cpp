/*
 * Three-way comparisons for the C library sorts: one orders indices by the first float of the
 * 12-byte record each index picks, the others order records by an unsigned 16-bit key at a fixed
 * byte offset.
 */
#include "foundation/sort_compare.h"

#include <cstdint>
#include <cstring>

namespace {

template <class T>
int Order(T a, T b) {
  // Only operator< is used, so a NaN is neither below nor above anything and compares as equal
  // (0).
  return a < b ? -1 : (b < a ? 1 : 0);
}

// memcpy: the records need not be aligned for a 16-bit read.
int CompareKeyAt(const void* a, const void* b, std::size_t offset) {
  std::uint16_t ka, kb;
  std::memcpy(&ka, static_cast<const unsigned char*>(a) + offset, sizeof ka);
  std::memcpy(&kb, static_cast<const unsigned char*>(b) + offset, sizeof kb);
  return Order(ka, kb);
}

}  // namespace

int CompareIndicesByFirstFloat(const void* a, const void* b, void* records) {
  const auto* base = static_cast<const unsigned char*>(records);
  unsigned int ia, ib;
  std::memcpy(&ia, a, sizeof ia);
  std::memcpy(&ib, b, sizeof ib);
  float fa, fb;
  // Record ia starts at byte ia * 12; widening to size_t first keeps the product from wrapping.
  std::memcpy(&fa, base + static_cast<std::size_t>(ia) * 12, sizeof fa);
  std::memcpy(&fb, base + static_cast<std::size_t>(ib) * 12, sizeof fb);
  return Order(fa, fb);
}

int CompareByKeyAtByte4(const void* a, const void* b) { return CompareKeyAt(a, b, 4); }
int CompareByKeyAtByte2(const void* a, const void* b) { return CompareKeyAt(a, b, 2); }
int CompareByKeyAtByte0(const void* a, const void* b) { return CompareKeyAt(a, b, 0); }
