// Helpers of the sprite-animation reader and the spatial hash's index vectors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/free_entry_internal.h"
#include "foundation/text_number.h"

// Leading spaces and one sign are skipped, and digits are read up to the first other character.
// Text with no digit after the sign gives 0, and values beyond int saturate at its limits.
TEST(TextNumber, StringToInt) {
  struct Case {
    const char* text;
    int expected;
  };
  // clang-format off
  const Case cases[] = {{"42abc", 42},          {"abc", 0},   {"-7", -7},  {"  12", 12},
                        {"", 0},                {"3.9", 3},   {"+5", 5},   {"- 5", 0},
                        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(StringToInt(c.text), c.expected) << c.text;
}

TEST(TextNumber, IsIntegerString) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Empty text, a lone '-' and '1-2' all pass, while a space, dot or letter fails, so the check
  // accepts digits and '-' without requiring the shape of a number.
  const Case cases[] = {{"", true},   {"1-2", true}, {"-", true},  {"1.5", false},
                        {"12", true}, {" 1", false}, {"1a", false}};
  for (const Case& c : cases) EXPECT_EQ(IsIntegerString(c.text), c.expected) << c.text;
}

TEST(FreeEntry, StoresInFirstFreeOrAppends) {
  std::vector<unsigned int> entries{3, kFreeEntry, kFreeEntry};
  // 9 goes into index 1, the first kFreeEntry slot; a vector with no free slot gets the value
  // appended at its end.
  EXPECT_EQ(StoreInFreeEntry(entries, 9), 1u);
  EXPECT_EQ(entries, (std::vector<unsigned int>{3, 9, kFreeEntry}));
  std::vector<unsigned int> full{3, 4};
  EXPECT_EQ(StoreInFreeEntry(full, 5), 2u);
  EXPECT_EQ(full, (std::vector<unsigned int>{3, 4, 5}));
  // The value may live in the vector itself, even when appending reallocates.
  full.shrink_to_fit();
  EXPECT_EQ(StoreInFreeEntry(full, full[0]), 3u);
  EXPECT_EQ(full.back(), 3u);
}
