// Description files are written by hand and by tools: the reader must take every layout the
// format allows (records split over lines, terminators after values) and end cleanly on
// anything else, keeping what it read completely.

#include "graphics/sps_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "foundation/config.h"
#include "tests/support/test_support.h"

namespace {

std::string Header(const char* method) {
  return std::string("ERROR: ") + (kChecked ? method : "") + "\n";
}

// Two frames, two outlines, two animations, in the layouts the format allows.
const char* const kTwoFrames =
    "16 8 0 16 0 32\n"
    "48 8 0\n"
    "16 32 64 $ anything after the terminator is ignored\n"
    "0.25 0.5 0 1 0 0.5\n"
    "0.75 0.5 0 1 0.5 1\n"
    "$\n"
    "0.1 0.2 0.3 0.4\n"
    "$\n"
    "0.5 0.6 $\n"
    "$\n"
    "0 1\n"
    "$\n"
    "0 $\n"
    "$\n"
    "walk cycle\n"
    "30\n"
    "0\n"
    "   1\n"
    "$\n"
    "  idle\n"
    " 30\n"
    "1\n"
    "$\n"
    "$\n";

// Writes the file into the current working directory and reads it back.
SpsFileC Load(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
  SpsFileC file;
  file.LoadFromFile(name);
  return file;
}

}  // namespace

TEST(SpsFile, ReadsAllFiveSections) {
  vptest::ErrorLogCapture log;  // also the working directory
  vptest::StdoutCapture out;
  const SpsFileC file = Load("hero.sps", kTwoFrames);

  EXPECT_EQ(file.GetTextureFile(), "hero.png");
  ASSERT_EQ(file.NumAbsoluteFrames(), 2u);
  const AbsoluteFrameC& second = file.GetAbsoluteFrame(1);
  EXPECT_EQ(second.pivotX, 48u);
  EXPECT_EQ(second.pivotY, 8u);
  EXPECT_EQ(second.bottom, 16);
  EXPECT_EQ(second.left, 32);
  EXPECT_EQ(second.right, 64);
  ASSERT_EQ(file.NumNormalizedFrames(), 2u);
  EXPECT_FLOAT_EQ(file.GetNormalizedFrame(1).left, 0.5f);
  EXPECT_FLOAT_EQ(file.GetNormalizedFrame(1).right, 1.0f);
  ASSERT_EQ(file.NumVectorLists(), 2u);
  ASSERT_EQ(file.GetVectorList(0).size(), 2u);
  EXPECT_FLOAT_EQ(file.GetVectorList(0)[1].y, 0.4f);
  ASSERT_EQ(file.GetVectorList(1).size(), 1u);
  EXPECT_EQ(file.GetIndexList(0), (IndexListC{0, 1}));
  EXPECT_EQ(file.GetIndexList(1), (IndexListC{0}));

  ASSERT_EQ(file.NumAnimations(), 2u);
  const SpriteAnimationC& walk = file.GetSpriteAnimation(0);
  EXPECT_EQ(walk.GetName(), "walk cycle");
  EXPECT_EQ(walk.GetFramesPerSecond(), 30u);
  ASSERT_EQ(walk.GetNumFrames(), 2u);
  EXPECT_EQ(walk.GetFrameByIndex(1), 1);
  EXPECT_FLOAT_EQ(walk.GetDuration(), 2.0f / 30.0f);
  // A leading blank on the rate line fails the integer test but still reads as 30.
  const SpriteAnimationC& idle = file.GetSpriteAnimation(1);
  EXPECT_EQ(idle.GetName(), "idle");
  EXPECT_EQ(idle.GetFramesPerSecond(), 30u);
  EXPECT_EQ(out.Text(),
            Header("operator >>") +
                " fps variable extracted from file was not an integer! Token was: 30\n");
  EXPECT_EQ(log.Text(), "opening sps file\n" + out.Text() + "end opening sps file\n");
}

TEST(SpsFile, CarriageReturnsOfWindowsFilesAreNotPartOfLines) {
  vptest::StdoutCapture out;
  vptest::TempWorkDir dir;
  const SpsFileC file =
      Load("a.sps", "1 2 3 4 5 6\r\n$\r\n$\r\n$\r\n$\r\nrun\r\n12\r\n0\r\n$\r\n$\r\n");
  ASSERT_EQ(file.NumAnimations(), 1u);
  EXPECT_EQ(file.GetSpriteAnimation(0).GetName(), "run");
  EXPECT_EQ(file.GetSpriteAnimation(0).GetFramesPerSecond(), 12u);
  EXPECT_EQ(out.Text(), "");
}

TEST(SpsFile, EndOfInputOrBadValueEndsEveryLaterSection) {
  vptest::StdoutCapture out;
  vptest::TempWorkDir dir;
  // Ends inside section 4: frames and lists so far stay, the open list included.
  const SpsFileC cut = Load("cut.sps", "1 2 3 4 5 6\n$\n0 0 1 1 0 1\n$\n0 0 1 1\n$\n$\n0 1\n");
  EXPECT_EQ(cut.NumAbsoluteFrames(), 1u);
  EXPECT_EQ(cut.NumNormalizedFrames(), 1u);
  EXPECT_EQ(cut.NumVectorLists(), 1u);
  ASSERT_EQ(cut.NumIndexLists(), 1u);
  EXPECT_EQ(cut.GetIndexList(0), (IndexListC{0, 1}));
  EXPECT_EQ(cut.NumAnimations(), 0u);

  EXPECT_EQ(out.Text(), "") << "the end of the file is a normal end";

  // A value that cannot be read drops its half-read record and ends the read, naming the file.
  const SpsFileC bad = Load("bad.sps", "1 2 3 4 5 6\n7 8 x 10 11 12\n$\n0 0 1 1 0 1\n$\n");
  EXPECT_EQ(bad.NumAbsoluteFrames(), 1u);
  EXPECT_EQ(bad.NumNormalizedFrames(), 0u);
  EXPECT_EQ(out.Text(),
            Header("SpsFileC::LoadFromFile") + " problem reading file: bad.sps for sps loading\n");
  out.Clear();

  // An animation section that ends without its terminator, in a file without frames.
  const SpsFileC open = Load("open.sps", "$\n$\n$\n$\njump\n10\n2\n");
  ASSERT_EQ(open.NumAnimations(), 1u);
  EXPECT_EQ(open.GetSpriteAnimation(0).GetNumFrames(), 1u);
  EXPECT_EQ(out.Text(),
            "WARNING: stream corruption for frame loading of animation: jump was detected\n" +
                Header("SpsFileC::LoadFromFile") +
                " no frames in file: open.sps for sps loading\n");
}

// A file that gives no sheet at all, garbage or empty, is named once; the run goes on with an
// empty record, as for a missing file.
TEST(SpsFile, GarbageOrEmptyFilesAreNamedOnce) {
  vptest::StdoutCapture out;
  vptest::TempWorkDir dir;
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } rows[] = {
      {"empty.sps", "", " no frames in file: empty.sps for sps loading\n"},
      {"blank.sps", "\n \n\t\n", " no frames in file: blank.sps for sps loading\n"},
      {"terminators.sps", "$\n$\n$\n$\n$\n",
       " no frames in file: terminators.sps for sps loading\n"},
      {"garbage.sps", "\x89PNG\r\n\x1a\n garbage",
       " problem reading file: garbage.sps for sps loading\n"},
      {"words.sps", "frames: 1 2 3 4 5 6\n$\n",
       " problem reading file: words.sps for sps loading\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    out.Clear();
    const SpsFileC file = Load(row.name, row.text);
    EXPECT_EQ(file.NumAbsoluteFrames() + file.NumAnimations(), 0u);
    EXPECT_EQ(out.Text(), Header("SpsFileC::LoadFromFile") + row.message);
  }
}

TEST(SpsFile, MissingFileLeavesAnEmptyRecord) {
  vptest::StdoutCapture out;
  vptest::TempWorkDir dir;
  SpsFileC file;
  file.LoadFromFile("nowhere.sps");
  EXPECT_EQ(file.GetTextureFile(), "");
  EXPECT_EQ(file.NumAbsoluteFrames() + file.NumAnimations(), 0u);
  EXPECT_EQ(out.Text(), Header("SpsFileC::LoadFromFile") +
                            " problem opening file: nowhere.sps for sps loading\n");
}

TEST(SpsFile, TexturePathReplacesTheLastExtension) {
  const std::pair<const char*, const char*> rows[] = {
      {"Sheets/hero.sps", "Sheets/hero.png"},
      {"hero", ".png"},                  // nothing found: an empty base
      {".sps", ".png"},                  // the first character is never examined
      {"Sheets.v2/hero", "Sheets.png"},  // a forward slash does not stop the scan
      {"Sheets\\hero", "Sheets.png"},    // a backslash does
      {"Sheets\\a.b\\hero.sps", "Sheets\\a.b\\hero.png"},
  };
  for (const auto& [name, texture] : rows) EXPECT_EQ(SpsTexturePath(name), texture) << name;
}

TEST(SpsFile, SanityReportPastOneHundredThousandRecords) {
  vptest::StdoutCapture out;
  vptest::TempWorkDir dir;
  std::string text;
  text.reserve(2500000);
  for (int i = 0; i < 100001; ++i) text += "1 2 3 4 5 6\n";
  text += "$\n";
  for (int i = 0; i < 100002; ++i) text += "0 0 0 0 0 0\n";
  text += "$\n$\n$\n$\n";
  const SpsFileC file = Load("big.sps", text);
  EXPECT_EQ(file.NumAbsoluteFrames(), 100001u);
  EXPECT_EQ(file.NumNormalizedFrames(), 100002u);
  const std::string line = std::string("ERROR: sanity check fained in ") +
                           (kChecked ? "SpsFileC::LoadFromFile" : "") + "\n";
  EXPECT_EQ(out.Text(), line + line + line);
}

TEST(SpriteAnimation, ReportsBadValuesAndKeepsThem) {
  vptest::StdoutCapture out;
  std::istringstream in("spin\n\nabc\n-2\n3\n$\nnext");
  SpriteAnimationC animation;
  in >> animation;
  EXPECT_EQ(animation.GetFramesPerSecond(), 0u);  // an empty rate line passes and reads as 0
  EXPECT_EQ(animation.GetDuration(), 0.0f);
  ASSERT_EQ(animation.GetNumFrames(), 3u);
  EXPECT_EQ(animation.GetFrameByIndex(0), 0);
  EXPECT_EQ(animation.GetFrameByIndex(1), -2);
  EXPECT_EQ(PeekNonSpace(in), 'n');  // the terminator line is consumed
  EXPECT_EQ(out.Text(),
            Header("operator >>") +
                " frame variable extracted from file was not an integer! Token was:abc\n" +
                Header("operator >>") + " value for frame was: -2\n");
  out.Clear();
  EXPECT_EQ(animation.GetFrameByIndex(3), 0);
  EXPECT_EQ(out.Text(),
            Header("SpriteAnimationC::GetFrameByIndex") +
                " index out of bounds in SpriteAnimationC::GetFrameByIndex. Index was: 3. "
                "Max index was: 2\n");
}

TEST(SpsFile, GettersPastTheEndReportAndAnswerEmpty) {
  vptest::StdoutCapture out;
  vptest::TempWorkDir dir;
  const SpsFileC file = Load("one.sps", "1 2 3 4 5 6\n$\n$\n$\n$\n$\n");
  struct Row {
    const char* getter;
    std::function<bool()> call;
    std::size_t max;
  };
  const Row rows[] = {
      {"SpsFileC::GetAbsoluteFrame", [&] { return file.GetAbsoluteFrame(1).right == 0; }, 1},
      {"SpsFileC::GetNormalizedFrame", [&] { return file.GetNormalizedFrame(1).right == 0; }, 0},
      {"SpsFileC::GetVectorList", [&] { return file.GetVectorList(1).empty(); }, 0},
      {"SpsFileC::GetIndexList", [&] { return file.GetIndexList(1).empty(); }, 0},
      {"SpsFileC::GetSpriteAnimation",
       [&] { return file.GetSpriteAnimation(1).GetNumFrames() == 0; }, 0},
  };
  for (const Row& row : rows) {
    out.Clear();
    EXPECT_TRUE(row.call()) << row.getter;
    EXPECT_EQ(out.Text(), Header(row.getter) + " index over max in " + row.getter +
                              "(). Max was: " + std::to_string(row.max) + ". Index was: 1\n");
  }
}

TEST(SpsFile, PointsReadAndWriteAsTwoFloats) {
  std::istringstream in("1.5 -2");
  Vector2 point;
  in >> point;
  std::ostringstream text;
  text << point;
  EXPECT_EQ(text.str(), "1.5 -2 ");
}
