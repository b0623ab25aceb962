// The PCX reader takes bytes from disk as they come: every malformed file must end in its result
// code without reading or writing outside the reader's buffers.

#include "graphics/pcx_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/graphics/pcx_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"

using vptest::MakePcx;
using vptest::PcxFields;
using vptest::SmallPcx;
using Bytes = std::vector<std::uint8_t>;

// The width and height come from xmax - xmin + 1 and ymax - ymin + 1, giving 3 x 2 here. The log
// capture records the decoder's start and end messages.
TEST(PcxReader, LoadsEightBitImage) {
  vptest::ErrorLogCapture log;
  PcxImageC image;
  ASSERT_EQ(LoadPcx(MakePcx(SmallPcx()), image), kPcxSuccess);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.bitsPerPixel, 8u);
  EXPECT_EQ(image.planes, 1u);
  EXPECT_EQ(image.bytesPerLine, 4u);
  // The padding byte of each scanline is dropped; 0xC0 alone and 0xC1 0xC0 are both 192; one
  // trailing zero byte follows the rows.
  EXPECT_EQ(image.pixels, (Bytes{5, 5, 5, 192, 192, 1, 0}));
  EXPECT_EQ(image.palette.size(), 768u);
  EXPECT_TRUE(image.rawBytes.empty());
  // One red value is taken per pixel of width times height, six here, so the trailing zero byte
  // gets none. Pixels 5, 192 and 1 give 200, 90 and 7.
  EXPECT_EQ(PcxRedChannel(image), (Bytes{200, 200, 200, 90, 90, 7}));
  EXPECT_EQ(log.Text(), "starting RLE decoding\nending RLE decoding\n");
}

// A scanline holds plane 0's two bytes, then plane 1's, then plane 2's. The reader interleaves
// them per pixel, giving 1, 3, 5 and 2, 4, 6.
TEST(PcxReader, LoadsThreePlanesWithoutPalette) {
  PcxFields fields;
  fields.xmax = 1;  // 2 x 1, planes stored one after another in the scanline
  fields.planes = 3;
  fields.bytesPerLine = 2;
  fields.data = {1, 2, 3, 4, 5, 6};
  fields.withPalette = false;
  PcxImageC image;
  ASSERT_EQ(LoadPcx(MakePcx(fields), image), kPcxSuccess);
  EXPECT_EQ(image.bitsPerPixel, 24u);
  EXPECT_TRUE(image.palette.empty());
  // Three 8-bit planes report 24 bits per pixel. With no palette the red channel is empty.
  EXPECT_EQ(image.pixels, (Bytes{1, 3, 5, 2, 4, 6, 0}));
  EXPECT_TRUE(PcxRedChannel(image).empty());
}

TEST(PcxReader, MalformedFilesGiveTheirResult) {
  struct Case {
    const char* what;
    std::function<void(PcxFields&)> change;
    std::function<void(Bytes&)> cut;
    int expected;
  };
  const auto none = [](PcxFields&) {};
  const auto keep = [](Bytes&) {};
  // Each row starts from SmallPcx, applies change to the fields, then cut to the finished bytes,
  // and names the one result code expected.
  const Case cases[] = {
      {"version 5 is accepted", [](PcxFields& s) { s.version = 5; }, keep, kPcxSuccess},
      {"no bytes at all", none, [](Bytes& b) { b.clear(); }, kPcxFileNotFound},
      {"header cut short", none, [](Bytes& b) { b.resize(40); }, kPcxBadFormat},
      {"manufacturer not 10", [](PcxFields& s) { s.manufacturer = 11; }, keep, kPcxBadFormat},
      {"version 6", [](PcxFields& s) { s.version = 6; }, keep, kPcxUnsupported},
      {"encoding 0", [](PcxFields& s) { s.encoding = 0; }, keep, kPcxUnsupported},
      {"4 bits per pixel", [](PcxFields& s) { s.bits = 4; }, keep, kPcxUnsupported},
      {"3 bits per pixel", [](PcxFields& s) { s.bits = 3; }, keep, kPcxBadFormat},
      {"xmax one below xmin",
       [](PcxFields& s) {
         // An xmax below xmin would give a width of 0 or less, and this is refused rather than
         // wrapped.
         s.xmin = 5;
         s.xmax = 4;
       },
       keep, kPcxBadFormat},
      {"ymax far below ymin",
       [](PcxFields& s) {
         s.ymin = 900;
         s.ymax = 3;
       },
       keep, kPcxBadFormat},
      {"no data past the header", none, [](Bytes& b) { b.resize(128); }, kPcxBadFormat},
      {"run past the scanline",
       [](PcxFields& s) {
         // 0xC5 asks for five bytes in a 4-byte scanline.
         s.data = {0xC5, 5, 0xC4, 1};
       },
       keep, kPcxBadFormat},
      {"scanline narrower than the image", [](PcxFields& s) { s.bytesPerLine = 2; }, keep,
       kPcxBadFormat},
      {"data ends inside the last row", none, [](Bytes& b) { b.resize(128 + 6); }, kPcxBadFormat},
      {"run count is the last byte", none, [](Bytes& b) { b.resize(128 + 5); }, kPcxBadFormat},
      {"palette marker not 12", [](PcxFields& s) { s.paletteMarker = 13; }, keep, kPcxBadFormat},
      {"no palette after the data", [](PcxFields& s) { s.withPalette = false; }, keep,
       kPcxBadFormat},
      // A header that promises far more pixels than the data can hold is refused before
      // anything that size is allocated.
      {"65535 x 65536 from a few bytes",
       [](PcxFields& s) {
         // The header asks for 65535 x 65536 pixels, about 4.3 billion, while the data is 8 bytes.
         s.xmax = 65534;
         s.ymax = 65535;
         s.bytesPerLine = 65535;
       },
       keep, kPcxBadFormat},
  };
  vptest::ErrorLogCapture log;
  for (const Case& c : cases) {
    PcxFields fields = SmallPcx();
    c.change(fields);
    Bytes bytes = MakePcx(fields);
    c.cut(bytes);
    PcxImageC image;
    // A fresh image for each row keeps one case's fields from carrying into the next.
    EXPECT_EQ(LoadPcx(bytes, image), c.expected) << c.what;
  }
}

// A bad palette marker fails only after the rows were decoded. The header fields and the 7 pixel
// bytes stay, the palette stays empty, and unlike a success the raw bytes are kept.
TEST(PcxReader, FailedLoadKeepsWhatWasFilled) {
  PcxFields fields = SmallPcx();
  fields.paletteMarker = 0;
  PcxImageC image;
  ASSERT_EQ(LoadPcx(MakePcx(fields), image), kPcxBadFormat);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.pixels.size(), 7u);
  EXPECT_TRUE(image.palette.empty());
  EXPECT_EQ(image.bitsPerPixel, 8u);
  EXPECT_FALSE(image.rawBytes.empty());
}

// ReadPcxHeader reads a file from the working directory and checks only the header, keeping just
// kPcxHeaderBytes raw bytes. A 73-byte file is too short for it.
TEST(PcxReader, HeaderFromFile) {
  vptest::TempWorkDir dir;
  PcxFields fourBits = SmallPcx();
  fourBits.bits = 4;
  dir.WriteFile("ok.pcx", vptest::AsText(MakePcx(SmallPcx())));
  dir.WriteFile("four.pcx", vptest::AsText(MakePcx(fourBits)));
  dir.WriteFile("short.pcx", std::string(73, '\x0a'));
  {
    PcxImageC image;
    EXPECT_EQ(ReadPcxHeader(image, "ok.pcx"), kPcxSuccess);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.rawBytes.size(), kPcxHeaderBytes);
  }
  PcxImageC image;
  EXPECT_EQ(ReadPcxHeader(image, "missing.pcx"), kPcxFileNotFound);
  // The header path applies the same 4-bit refusal as the full loader.
  EXPECT_EQ(ReadPcxHeader(image, "four.pcx"), kPcxUnsupported);
  vptest::StdoutCapture out;
  EXPECT_EQ(ReadPcxHeader(image, "short.pcx"), kPcxBadFormat);
  EXPECT_EQ(out.Text(),
            "ERROR: pcx file size was not large enough to support a header: short.pcx\n");
}

TEST(PcxReader, ErrorTexts) {
  const std::pair<int, const char*> rows[] = {
      {2, "File not found"},      {4, "Failed memory allocation"}, {8, "Bad Pcx Format"},
      {64, "Unsupported format"}, {16, "UNKNOWN ERROR CODE"},      {0, "UNKNOWN ERROR CODE"},
  };
  // Only codes 2, 4, 8 and 64 have texts. 0 and 16 fall through to the unknown text.
  for (const auto& [code, text] : rows) EXPECT_STREQ(PcxErrorText(code), text) << code;
}
