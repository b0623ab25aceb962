// Sprite sheets are built from files that artists and tools write: the builders must cut frames
// exactly, play clips at the right frame, find the normal map only when it is there, and never
// read outside a description's lists when the file breaks its own rules.

#include "graphics/sprite_sheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/config.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_wait.h"

namespace {

std::string Header(const char* method) {
  return std::string("ERROR: ") + (kChecked ? method : "") + "\n";
}

void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// An image whose size can be probed; its pixels are never needed here.
void WriteImageHeader(const std::string& name, int width, int height) {
  WriteText(name, vptest::AsText(vptest::MakePng(width, height, {}, /*headerOnly=*/true)));
}

// The frame a clip plays at a time, as its index in the sheet.
long FrameAt(const SpriteSheetC& sheet, const SpriteClipC& clip, double seconds) {
  const SpriteFrameC* frame = clip.GetSpriteFrameAt(seconds);
  return frame == nullptr ? -1 : frame - sheet.GetFrames().data();
}

}  // namespace

TEST(SpriteSheet, SegmentedImageCutsRowsFromTheTop) {
  vptest::TempWorkDir dir;
  WriteImageHeader("grid.png", 64, 96);
  SpriteSheetC sheet;
  sheet.LoadFromSegmentedImage("grid.png", 32, 32, 2, 5, 0.5f, 0.25f, 16.0f);
  ASSERT_EQ(sheet.GetFrames().size(), 5u);
  // Five frames two to a row: three rows, the fifth alone in the third.
  Vector2 min, max;
  sheet.GetFrames()[4].GetFrameMinMax(min, max);
  EXPECT_FLOAT_EQ(min.x, 0.0f);
  EXPECT_FLOAT_EQ(min.y, 64.0f / 96.0f);
  EXPECT_FLOAT_EQ(max.x, 0.5f);
  EXPECT_FLOAT_EQ(max.y, 1.0f);
  sheet.GetFrames()[1].GetFrameMinMax(min, max);
  EXPECT_FLOAT_EQ(min.x, 0.5f);
  EXPECT_FLOAT_EQ(min.y, 0.0f);
  const NormalizedFrameC& second = sheet.GetFrames()[1].GetNormalizedFrame();
  EXPECT_FLOAT_EQ(second.pivotX, (32.0f + 16.0f) / 64.0f);
  EXPECT_FLOAT_EQ(second.pivotY, 8.0f / 96.0f);
  EXPECT_FLOAT_EQ(sheet.GetFrames()[1].GetPixelSize().x, 32.0f);
  // Pivot a quarter down from the top: three quarters up from the bottom edge.
  EXPECT_FLOAT_EQ(sheet.GetFrames()[1].GetPivotOffset().y, 0.5f - 0.75f);
  const HandleC<SpriteClipC> clip = sheet.GetClip("default");
  ASSERT_TRUE(clip.IsValid());
  EXPECT_EQ(clip->GetNumFrames(), 5u);
  EXPECT_EQ(clip->GetDuration(), 1.0);
}

TEST(SpriteSheet, SegmentedImageRefusals) {
  vptest::TempWorkDir dir;
  WriteImageHeader("grid.png", 64, 64);
  vptest::StdoutCapture out;
  const std::string header = Header("SpriteSheetC::CreateSheetFromFrameFormat");
  struct Row {
    unsigned numFramesX, numFramesTotal;
    bool hasClip;
    std::string message;
  };
  const Row rows[] = {
      {1, 0, false,
       header + " call to SpriteSheetC::CreateSheetFromFrameFormat() must have more than 0 total "
                "frames\n"},
      {3, 2, false,
       header + " call to SpriteSheetC::CreateSheetFromFrameFormat() cannot have more numFramesX "
                "than numFramesTotal\n"},
      {0, 4, true, ""},  // no columns: no frames, and a "default" clip without any
      // More frames than the image's pixels, as a script's -1 read as unsigned asks for.
      {2, 4294967295u, false,
       header + " call to SpriteSheetC::CreateSheetFromFrameFormat() cannot have more frames "
                "(4294967295) than the image has pixels (4096)\n"},
  };
  for (const Row& row : rows) {
    out.Clear();
    SpriteSheetC sheet;
    sheet.LoadFromSegmentedImage("grid.png", 16, 16, row.numFramesX, row.numFramesTotal, 0, 0, 16);
    EXPECT_TRUE(sheet.GetFrames().empty());
    EXPECT_EQ(sheet.GetClip("default").IsValid(), row.hasClip);
    EXPECT_EQ(sheet.GetImageSize().x, 64.0f);
    EXPECT_EQ(out.Text(), row.message);
  }
}

// A header claims a size; the pixels are what the image holds. A grid of many frames must be
// held by what the image decodes to (33 bytes that claim 16384 x 16384 once asked for 2^28
// frames and aborted), while a real image of that many pixels still gets every one.
TEST(SpriteSheet, ManyFramesMustBeHeldByTheDecodedImage) {
  vptest::TempWorkDir dir;
  WriteImageHeader("claim.png", 16384, 16384);
  ASSERT_EQ(std::filesystem::file_size("claim.png"), 33u);
  WriteText("real.png", vptest::AsText(vptest::MakePng(
                            300, 256, std::vector<std::uint8_t>(300 * 256 * 4, 0x80))));
  vptest::StdoutCapture out;
  const std::string refusal =
      Header("SpriteSheetC::CreateSheetFromFrameFormat") +
      " call to SpriteSheetC::CreateSheetFromFrameFormat() cannot have more frames (";
  const struct {
    const char* file;
    unsigned numFramesX, numFramesTotal;
    std::size_t frames;
    std::string message;
  } rows[] = {
      {"claim.png", 16384, 1u << 28, 0, refusal + "268435456) than the image has pixels (0)\n"},
      {"claim.png", 16384, 70000, 0, refusal + "70000) than the image has pixels (0)\n"},
      {"claim.png", 16384, 65536, 65536, ""},  // few enough to take the header's word
      {"real.png", 300, 300 * 256, 300 * 256, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + std::to_string(row.numFramesTotal));
    out.Clear();
    SpriteSheetC sheet;
    sheet.LoadFromSegmentedImage(row.file, 1, 1, row.numFramesX, row.numFramesTotal, 0, 0, 16);
    EXPECT_EQ(sheet.GetFrames().size(), row.frames);
    EXPECT_EQ(sheet.GetClip("default").IsValid(), row.frames != 0);
    EXPECT_EQ(out.Text(), row.message);
  }
}

TEST(SpriteClip, FrameAtTime) {
  vptest::TempWorkDir dir;
  WriteImageHeader("strip.png", 64, 16);
  SpriteSheetC sheet;
  sheet.LoadFromSegmentedImage("strip.png", 16, 16, 4, 4, 0.5f, 0.5f, 16.0f);
  const HandleC<SpriteClipC> clip = sheet.GetClip("default");
  ASSERT_TRUE(clip.IsValid());
  const std::pair<double, long> rows[] = {
      {0.0, 0},   {0.26, 1}, {0.5, 2},
      {0.99, 3},  {1.01, 0},  // past the duration wraps to the start
      {-0.26, 3},             // negative positions wrap through the unsigned reduction
      {1e30, 0},              // beyond any integer: no undefined conversion, the first frame
  };
  for (const auto& [seconds, frame] : rows)
    EXPECT_EQ(FrameAt(sheet, *clip.operator->(), seconds), frame) << seconds;
  EXPECT_EQ(clip->GetSequenceIndexAt(0.5), 2u);

  SpriteClipC still = *clip.operator->();
  still.SetDuration(0.0);
  EXPECT_EQ(FrameAt(sheet, still, 123.0), 0);  // a clip without duration shows its first frame

  vptest::StdoutCapture out;
  SpriteClipC empty;
  EXPECT_EQ(empty.GetSpriteFrameAt(0.5), nullptr);
  EXPECT_EQ(out.Text(),
            Header("SpriteClipC::GetSpriteFrameAt") +
                " There were no frames available in call to SpriteClipC::GetSpriteFrameAt()\n");
}

TEST(SpriteSheet, NormalMapOnlyWhenItExists) {
  vptest::TempWorkDir dir;
  WriteImageHeader("hero.png", 8, 8);
  WriteImageHeader("heroNormal.png", 8, 8);
  WriteImageHeader("villain.png", 8, 8);
  WriteText("tiles.pcx", "x");
  struct Row {
    const char* image;
    const char* normal;
  };
  const Row rows[] = {
      {"hero.png", "heroNormal.png"},
      {"villain.png", ""},         // villainNormal.png does not exist
      {"tiles.pcx", "tiles.pcx"},  // no ".png" in the name: the image is its own normal map
      {"gone.pcx", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(GetNormalMapPath(row.image), row.normal) << row.image;
  const std::pair<const char*, const char*> names[] = {
      {"a.png", "aNormal.png"},
      {"b.PNG", "bNormal.PNG"},
      {"c.png.PNG", "cNormal.pngNormal.PNG"},  // each spelling replaced once
      {"d.pcx", "d.pcx"},
  };
  for (const auto& [image, normal] : names) EXPECT_EQ(MakeNormalMapName(image), normal) << image;
}

// Scripts write paths with backslashes; the size probe and the normal-map check open the file
// as the loader does, so the sheet keeps its image, its size and its normal map.
TEST(SpriteSheet, BackslashPathsFindImageAndNormalMap) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  std::filesystem::create_directories("Media/Sub");
  WriteImageHeader("Media/Sub/hero.png", 24, 8);
  WriteImageHeader("Media/Sub/heroNormal.png", 24, 8);
  SpriteSheetC sheet;
  sheet.LoadFromImage("Media\\Sub\\hero.png", 0.5f, 0.5f, 16.0f);
  EXPECT_EQ(sheet.GetTexturePath(), "Media\\Sub\\hero.png");
  EXPECT_EQ(sheet.GetNormalMapPath(), "Media\\Sub\\heroNormal.png");
  EXPECT_EQ(sheet.GetImageSize().x, 24.0f);
  EXPECT_EQ(out.Text(), "");
}

TEST(SpriteSheet, MissingImageFallsBackToTheDefaultTexture) {
  vptest::TempWorkDir dir;
  vptest::StdoutCapture out;
  WriteImageHeader("lostNormal.png", 8, 8);
  SpriteSheetC sheet;
  sheet.LoadFromImage("lost.png", 0.5f, 0.5f, 16.0f);
  EXPECT_EQ(sheet.GetTexturePath(), "Scripts/Temp_Resources/DefaultTex.png");
  EXPECT_EQ(sheet.GetNormalMapPath(), "");
  EXPECT_EQ(sheet.GetImageSize().x, 128.0f);
  ASSERT_EQ(sheet.GetFrames().size(), 1u);
  EXPECT_FLOAT_EQ(sheet.GetFrames()[0].GetNormalizedFrame().pivotX, 0.5f);
  EXPECT_EQ(out.Text(),
            Header("GetImageFileDimensions") + " failed to get info for file: lost.png\n");
}

TEST(SpriteSheet, FromDescriptionFile) {
  vptest::TempWorkDir dir;
  WriteImageHeader("hero.png", 64, 16);
  // Two frames; the second outline has an odd index count and an index past its points, the
  // normalized section is one short, and the animations repeat a name and name frames the sheet
  // does not have.
  WriteText("hero.sps",
            "8 8 0 16 0 16\n24 8 0 16 16 32\n$\n"
            "0.125 0.5 0 1 0 0.25\n$\n"
            "0 0 0.25 0\n$\n0.5 0.5 $\n$\n"
            "0 1 1 2\n$\n0 7 0\n$\n$\n"
            "walk\n4\n0\n1\n9\n-1\n$\n"
            "walk\n10\n1\n$\n"
            "idle\n0\n1\n$\n$\n");
  vptest::StdoutCapture out;
  SpriteSheetC sheet;
  sheet.LoadFromSps("hero.sps", 16.0f);
  EXPECT_EQ(sheet.GetName(), "hero.sps");
  EXPECT_EQ(sheet.GetTexturePath(), "hero.png");
  EXPECT_EQ(sheet.GetNormalMapPath(), "");
  ASSERT_EQ(sheet.GetFrames().size(), 2u);
  EXPECT_EQ(sheet.GetNumClips(), 3u);
  // Frame 0: pivot fraction from the normalized frame; edge (0, 1) kept, (1, 2) refers to a
  // point that does not exist and is skipped.
  EXPECT_FLOAT_EQ(sheet.GetFrames()[0].GetPivotFraction().x, 0.5f);
  EXPECT_EQ(sheet.GetFrames()[0].GetOutline().edges.size(), 1u);
  EXPECT_EQ(sheet.GetFrames()[1].GetOutline().edges.size(), 0u);

  // The first "walk" wins; frames 9 and -1 are not in the sheet and are left out.
  const HandleC<SpriteClipC> walk = sheet.GetClip("walk");
  ASSERT_TRUE(walk.IsValid());
  EXPECT_EQ(walk->GetNumFrames(), 2u);
  EXPECT_FLOAT_EQ(static_cast<float>(walk->GetDuration()), 4.0f * (1.0f / 4.0f));
  EXPECT_EQ(FrameAt(sheet, *walk.operator->(), 0.6), 1);
  EXPECT_EQ(sheet.GetClip("idle")->GetDuration(), 0.0);
  EXPECT_FALSE(sheet.GetClip("run").IsValid());
  EXPECT_EQ(walk->GetSheet().GetPtr(), &sheet);
  // Frame 1 has no normalized record: the getter reports and the frame is built from zeros.
  EXPECT_NE(out.Text().find(
                " index over max in SpsFileC::GetNormalizedFrame(). Max was: 1. Index was: 1\n"),
            std::string::npos);
}

TEST(SpriteSheet, CopyKeepsItsClipsOnItself) {
  vptest::TempWorkDir dir;
  WriteImageHeader("strip.png", 32, 16);
  SpriteSheetC sheet;
  sheet.LoadFromSegmentedImage("strip.png", 16, 16, 2, 2, 0.5f, 0.5f, 16.0f);
  const SpriteSheetC copy(sheet);
  const HandleC<SpriteClipC> clip = copy.GetClip("default");
  ASSERT_TRUE(clip.IsValid());
  EXPECT_EQ(clip->GetSheet().GetPtr(), &copy);
  EXPECT_EQ(clip->GetSpriteFrameAt(0.75), &copy.GetFrames()[1]);
}

TEST(SpriteSheetDatabase, OneSheetPerPath) {
  vptest::TempWorkDir dir;
  WriteImageHeader("tree.png", 16, 16);
  vptest::StdoutCapture out;
  SpriteSheetDatabaseC sheets;
  const HandleC<SpriteSheetC> first = sheets.GetOrLoadSheetFromImage("tree.png", 0.5f, 0.5f, 16.0f);
  ASSERT_TRUE(first.IsValid());
  std::remove("tree.png");  // the second call must read nothing
  const HandleC<SpriteSheetC> second = sheets.GetOrLoadSheetFromImage("tree.png", 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(second.index, first.index);
  EXPECT_EQ(second->GetImageSize().x, 16.0f);
  EXPECT_EQ(out.Text(), "");

  // A sheet whose description is missing is registered all the same, on the default texture.
  const HandleC<SpriteSheetC> lost = sheets.GetOrLoadSheetFromSps("lost.sps", 16.0f);
  ASSERT_TRUE(lost.IsValid());
  EXPECT_EQ(lost->GetTexturePath(), "Scripts/Temp_Resources/DefaultTex.png");
  EXPECT_TRUE(lost->GetFrames().empty());
  EXPECT_EQ(sheets.GetOrLoadSheetFromSps("lost.sps", 16.0f).index, lost.index);
}

TEST(SpriteSheetDatabase, FullDatabase) {
  vptest::TempWorkDir dir;
  WriteImageHeader("s.png", 8, 4);
  vptest::StdoutCapture out;
  SpriteSheetDatabaseC sheets;
  const HandleC<SpriteSheetC> first =
      sheets.GetOrLoadSheetFromSegmentedImage("s.png", 4, 4, 2, 2, 0, 0, 16);
  for (std::uint32_t i = 1; i < kMaxSpriteSheets; ++i) {
    ASSERT_TRUE(sheets.GetOrLoadSheetFromImage("s.png#" + std::to_string(i), 0, 0, 16).IsValid());
  }
  const HandleC<SpriteSheetC> extra = sheets.GetOrLoadSheetFromImage("one too many", 0, 0, 16);
  if (kChecked) {
    EXPECT_FALSE(extra.IsValid());  // capped: nothing is created or loaded
    EXPECT_EQ(sheets.cache.GetNumSlots(), kMaxSpriteSheets);
  } else {
    EXPECT_TRUE(extra.IsValid());  // uncapped: the sheets' storage has moved
  }
  // Either way every clip still plays the frames of its own sheet.
  const HandleC<SpriteClipC> clip = first->GetClip("default");
  ASSERT_TRUE(clip.IsValid());
  EXPECT_EQ(clip->GetSpriteFrameAt(0.75), &first->GetFrames()[1]);
  EXPECT_EQ(clip->GetSheet().GetPtr(), first.operator->());
}

TEST(SpriteSheet, HoldsBothTexturesOrNeither) {
  vptest::TempWorkDir dir;
  WriteImageHeader("rock.png", 8, 8);
  WriteText("rockNormal.png", "not decodable, so no device is needed");
  vptest::StdoutCapture out;
  TextureDatabaseC textures;
  SpriteSheetDatabaseC sheets;
  const HandleC<SpriteSheetC> rock = sheets.GetOrLoadSheetFromImage("rock.png", 0.5f, 0.5f, 16.0f);
  ASSERT_TRUE(rock.IsValid());
  EXPECT_EQ(rock->GetNormalMapPath(), "rockNormal.png");
  textures.GetTexture("rock.png");  // the colour texture is ready, the normal map is not

  sheets.RequestTextures(textures);
  EXPECT_FALSE(rock->AreTexturesReady());
  EXPECT_FALSE(rock->HasTexture());
  EXPECT_FALSE(rock->HasNormalMap());
  ASSERT_TRUE(vptest::WaitUntil(
      [&] {
        sheets.RequestTextures(textures);
        return rock->AreTexturesReady();
      },
      "both of rock's textures"));
  EXPECT_TRUE(rock->HasTexture());
  EXPECT_TRUE(rock->HasNormalMap());
  EXPECT_NE(rock->GetTextureId(), 0u);
}
