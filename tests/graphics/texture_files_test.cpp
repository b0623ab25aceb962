// Reading image files before they become textures: the loader threads' whole-file read and the
// size probe the sprite-sheet builders use.

#include "graphics/texture_files.h"

#include <gtest/gtest.h>

#include "foundation/config.h"
#include "tests/graphics/pcx_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"

using Bytes = std::vector<std::uint8_t>;

TEST(ReadWholeFile, CodesAndMessages) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  vptest::TempWorkDir files;
  files.WriteFile("data.bin", std::string("\0\1\2\xff", 4));
  files.WriteFile("empty.bin", "");

  Bytes bytes = {9, 9};
  EXPECT_EQ(ReadWholeFile(bytes, "data.bin"), kReadFileOk);
  EXPECT_EQ(bytes, (Bytes{0, 1, 2, 255}));
  EXPECT_EQ(out.Text(), "");

  EXPECT_EQ(ReadWholeFile(bytes, "empty.bin"), kReadFileOk);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(out.Text(), "WARNING: file empty.bin was empty\n");
  out.Clear();

  for (const char* name : {"missing.bin", "."}) {  // a folder cannot be read either
    EXPECT_EQ(ReadWholeFile(bytes, name), kReadFileCannotOpen) << name;
    EXPECT_EQ(out.Text(), std::string("ERROR: cannot open file: ") + name + "\n");
    out.Clear();
  }
}

TEST(ImageFileDimensions, ProbedFromTheHeaderAlone) {
  vptest::TempWorkDir dir;
  // Only the header chunk: no pixel could be decoded, yet the size is known.
  dir.WriteFile("wide.png", vptest::AsText(vptest::MakePng(640, 32, {}, /*headerOnly=*/true)));
  dir.WriteFile("small.pcx", vptest::AsText(vptest::MakePcx(vptest::SmallPcx())));
  dir.WriteFile("a.pcx.png", vptest::AsText(vptest::MakePcx(vptest::SmallPcx())));
  vptest::StdoutCapture out;
  bool ok = false;
  Vector2 size = GetImageFileDimensions("wide.png", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(size.x, 640.0f);
  EXPECT_EQ(size.y, 32.0f);
  size = GetImageFileDimensions("small.pcx", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(size.x, 3.0f);
  EXPECT_EQ(size.y, 2.0f);
  // ".pcx" anywhere in the name picks the PCX reader.
  size = GetImageFileDimensions("a.pcx.png", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(size.x, 3.0f);
  EXPECT_EQ(out.Text(), "");
}

TEST(ImageFileDimensions, FailuresAndTheirFallbackSizes) {
  vptest::TempWorkDir dir;
  dir.WriteFile("not-an-image.png", "hello");
  dir.WriteFile("SHOUT.PCX", vptest::AsText(vptest::MakePcx(vptest::SmallPcx())));
  const std::string header =
      std::string("ERROR: ") + (kChecked ? "GetImageFileDimensions" : "") + "\n";
  struct Row {
    const char* name;
    float size;
    std::string message;
  };
  const Row rows[] = {
      {"not-an-image.png", 1.0f, header + " failed to get info for file: not-an-image.png\n"},
      // Capitals do not contain ".pcx": the general reader refuses the PCX bytes.
      {"SHOUT.PCX", 1.0f, header + " failed to get info for file: SHOUT.PCX\n"},
      {"gone.pcx", 0.0f, "ERROR: loading header data for: gone.pcx\n   File not found\n"},
  };
  for (const Row& row : rows) {
    vptest::StdoutCapture out;
    bool ok = true;
    const Vector2 size = GetImageFileDimensions(row.name, ok);
    EXPECT_FALSE(ok) << row.name;
    EXPECT_EQ(size.x, row.size) << row.name;
    EXPECT_EQ(size.y, row.size) << row.name;
    EXPECT_EQ(out.Text(), row.message);
  }
}
