// Fonts: which DejaVu face stands in for a name and weight, and the glyph atlas of an opened face.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/fx/font.h"

namespace {

TEST(FontTest, FaceNamesAndWeightsPickTheirStandIns) {
  // Weight 0 counts as regular, as the first row shows, and an unknown face falls back to the sans
  // family.
  struct Case {
    const char* face;
    int weight;
    bool italic;
    const char* file;
  } cases[] = {
      {"Arial", 0, false, "DejaVuSans.ttf"},
      {"Arial", 700, false, "DejaVuSans-Bold.ttf"},
      {"Consolas", 400, false, "DejaVuSansMono.ttf"},
      {"Consolas", 700, true, "DejaVuSansMono-BoldOblique.ttf"},
      {"Unknown", 0, true, "DejaVuSans-Oblique.ttf"},
  };
  for (const Case& c : cases) {
    const std::string path = fx::FontFileFor(c.face, c.weight, c.italic);
    // Only the name after the last slash is compared, so the font directory does not matter; with
    // no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is compared.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file) << c.face << " " << c.weight;
  }
}

// The three sizes the on-screen texts use.
TEST(FontTest, GlyphsFitTheCellAndLieInsideTheAtlas) {
  for (int height : {15, 22, 30}) {
    SCOPED_TRACE(height);
    fx::Font font;
    std::string error;
    ASSERT_TRUE(font.Open({"Arial", height, 0, false}, &error)) << error;
    EXPECT_GE(font.LineHeight(), height);
    EXPECT_LE(font.Ascender(), height);
    const fx::Glyph* h = font.GetGlyph('H');
    ASSERT_NE(h, nullptr);
    EXPECT_GT(h->width, 0);
    EXPECT_GT(h->advance, h->width / 2);
    // offsetY is negative above the baseline, so its negation is the glyph's rise above the
    // baseline.
    EXPECT_LE(-h->offsetY, font.Ascender()) << "capital within the ascender";
    for (int code = fx::Font::kFirstCode; code <= fx::Font::kLastCode; ++code) {
      const fx::Glyph* g = font.GetGlyph(static_cast<unsigned char>(code));
      ASSERT_NE(g, nullptr);
      EXPECT_LE(g->atlasX + g->width, font.AtlasWidth());
      EXPECT_LE(g->atlasY + g->height, font.AtlasHeight());
    }
    // The atlas holds H's coverage where its glyph says.
    const auto& pixels = font.AtlasPixels();
    int covered = 0;
    for (int y = 0; y < h->height; ++y)
      for (int x = 0; x < h->width; ++x)
        covered += pixels[size_t(h->atlasY + y) * font.AtlasWidth() + h->atlasX + x] > 128;
    // More covered texels than rows means H has, on average, more than one inked texel per row.
    EXPECT_GT(covered, h->height);
  }
  // A Font never opened has no glyphs, so GetGlyph gives null.
  EXPECT_EQ(fx::Font().GetGlyph('A'), nullptr) << "nothing before Open";
  EXPECT_EQ(fx::Font().GetGlyph(10), nullptr);
}

}  // namespace
