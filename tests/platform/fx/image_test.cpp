// Image decoding for textures: every pixel arrives as 8-bit RGBA with row 0 at the top, whatever
// the file's own layout, and a damaged file fails instead of giving a partial image.

#include "platform/fx/image.h"

#include <gtest/gtest.h>

#include "tests/support/png_writer.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// A 2 x 2 24-bit BMP: stored bottom row first, as BGR, rows padded to four bytes.
Bytes MakeBmp() {
  Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
             40,  0,   0,  0, 2, 0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
             16,  0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
  const Bytes bottom = {255, 0, 0, 0, 255, 0, 0, 0};   // blue, green, padding
  const Bytes top = {0, 0, 255, 255, 255, 255, 0, 0};  // red, white, padding
  b.insert(b.end(), bottom.begin(), bottom.end());
  b.insert(b.end(), top.begin(), top.end());
  return b;
}

const Bytes kTwoByTwo = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 128};

}  // namespace

TEST(FxImage, DecodesToRgbaTopRowFirst) {
  Bytes bmpExpected = kTwoByTwo;
  bmpExpected[15] = 255;  // BMP has no alpha: opaque
  const std::pair<const char*, std::pair<Bytes, Bytes>> rows[] = {
      {"png", {vptest::MakePng(2, 2, kTwoByTwo), kTwoByTwo}},
      {"bmp", {MakeBmp(), bmpExpected}},
  };
  for (const auto& [format, files] : rows) {
    fx::DecodedImage image;
    ASSERT_TRUE(fx::DecodeImageRgba8(files.first.data(), files.first.size(), &image)) << format;
    EXPECT_EQ(image.width, 2) << format;
    EXPECT_EQ(image.height, 2) << format;
    EXPECT_EQ(image.pixels, files.second) << format;
    fx::ImageInfo info;
    ASSERT_TRUE(fx::GetImageInfoFromMemory(files.first.data(), files.first.size(), &info));
    EXPECT_EQ(info.width, 2);
  }
}

TEST(FxImage, DamagedOrEmptyInputFails) {
  const Bytes png = vptest::MakePng(2, 2, kTwoByTwo);
  const Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 30));
  const Bytes headerOnly = vptest::MakePng(2, 2, {}, true);
  const Bytes text = {'h', 'e', 'l', 'l', 'o'};
  for (const Bytes* bytes : {&cut, &headerOnly, &text}) {
    fx::DecodedImage image;
    image.width = 7;
    EXPECT_FALSE(fx::DecodeImageRgba8(bytes->data(), bytes->size(), &image));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
  fx::DecodedImage image;
  EXPECT_FALSE(fx::DecodeImageRgba8(nullptr, 0, &image));
  fx::ImageInfo info;
  EXPECT_FALSE(fx::GetImageInfoFromMemory(text.data(), text.size(), &info));
  EXPECT_FALSE(fx::GetImageInfoFromFile("no such file.png", &info));
}
