// Maps built into areas: what an area owns goes with it, and sizes past an int's range stay whole.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "graphics/sprite_sheet.h"
#include "map_builder/loaded_maps.h"
#include "map_builder/picture_folder.h"
#include "tests/support/png_writer.h"
#include "scene/sprite.h"
#include "tests/support/lua_fixture.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

namespace {

const std::string kExamples = "/usr/share/doc/tiled/examples/";
const std::string kSandbox = kExamples + "sticker-knight/map/sandbox.tmx.gz";

class MapBuilderTest : public vptest::AreaWorldTest {
 protected:
  std::string Load(uint32_t area, const std::string& path) {
    return Run(area, "map, act = VpLoadTiledMap(" + std::to_string(area) + ", '" + path +
                         "', 0, 0, 1)\nreturn map");
  }
  ~MapBuilderTest() override { std::filesystem::remove_all(scratch_); }

  // This test's own scratch folder, removed after it.
  std::filesystem::path scratch_ = [] {
    char folder[] = "/tmp/vorpane_map_builder_XXXXXX";
    return std::filesystem::path(mkdtemp(folder) != nullptr ? folder : "");
  }();
};

// A level reloaded (the area removed and made again, as a kill, a reload on save and F7 do)
// leaves its old map behind no more; the old map's handle is then unknown.
TEST_F(MapBuilderTest, AMapGoesWithTheAreaThatLoadedIt) {
  std::string first = Load(first_, kSandbox);
  ASSERT_NE(first, "") << TakeConsole();
  first.pop_back();  // the line's end
  for (int reload = 0; reload < 50; ++reload) {
    world_->RemoveArea(first_);
    first_ = world_->CreateArea("", nullptr);
    ASSERT_NE(Load(first_, kSandbox), "") << TakeConsole();
  }
  EXPECT_EQ(LoadedMapCount(), 1u);
  TakeConsole();
  EXPECT_EQ(Run(second_, "return VpGetTiledMapInfo(" + first + ")"), "");
  EXPECT_NE(TakeConsole().find("ERROR: VpGetTiledMapInfo: no map is loaded with handle " + first),
            std::string::npos);
  world_->RemoveArea(first_);
  EXPECT_EQ(LoadedMapCount(), 0u);
}

// A repeated image layer over a wide map: its copies together are 2^32 pixels wide, which an
// int product wrapped to nothing.
TEST_F(MapBuilderTest, ARepeatedImageWiderThanAnIntKeepsItsWidth) {
  ASSERT_FALSE(scratch_.empty());
  const std::filesystem::path map = scratch_ / "wide.tmx";
  std::ofstream(map)
      << R"(<map version="1.10" orientation="orthogonal" width="1000000" height="1" tilewidth="65536" tileheight="1">
 <imagelayer name="sky" repeatx="1"><image source=")"
      << kExamples << R"(tmw_desert_spacing.png" width="65536" height="1"/></imagelayer>
</map>)";
  ASSERT_NE(Load(first_, map.string()), "") << TakeConsole();
  std::vector<RefC<ObjectC>> objects;
  Area(first_)
      .GetActorSet()
      ->GetActor(std::stoi(Run(first_, "return act")), "test")
      ->GetAliveObjects(objects);
  std::vector<SpriteC*> pictures;
  for (const RefC<ObjectC>& object : objects) {
    // The batching pads stand beyond z 5.
    if (object->sprite.IsValid() && object->sprite->GetZ() < 5)
      pictures.push_back(object->sprite.operator->());
  }
  ASSERT_EQ(pictures.size(), 1u);
  const SpriteC& sky = *pictures[0];
  // 65536 copies of 65536 pixels, at one pixel a unit, over the frame the scale stretches.
  const double wide = 65536.0 * 65536.0 / sky.GetFrameSizeInUnits().x;
  EXPECT_NEAR(sky.GetScale().x, wide, wide * 1e-6);
}

// An image with a transparent colour is drawn from a copy, kept in a folder whose name nobody
// else could choose and that only this user may write in.
TEST_F(MapBuilderTest, KeyedCopiesStayInAFolderOfTheRunsOwn) {
  ASSERT_FALSE(scratch_.empty());
  std::ofstream(scratch_ / "white.png", std::ios::binary) << vptest::WhitePng(16, 16);
  std::ofstream(scratch_ / "keyed.tmx")
      << R"(<map orientation="orthogonal" width="1" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="white" tilewidth="16" tileheight="16" tilecount="1" columns="1">
  <image source="white.png" trans="ffffff" width="16" height="16"/>
 </tileset>
 <layer name="ground" width="1" height="1"><data encoding="csv">1</data></layer>
</map>)";
  ASSERT_NE(Load(first_, (scratch_ / "keyed.tmx").string()), "") << TakeConsole();
  std::filesystem::path copy;
  const HandleC<ActorC> actor =
      Area(first_).GetActorSet()->GetActor(std::stoi(Run(first_, "return act")), "test");
  for (const HandleC<SpriteClipC>& clip : actor->GetClips()) {
    const std::string name = clip->GetSheet()->GetName();
    if (name.find("_ffffff.png") != std::string::npos) copy = name;
  }
  ASSERT_FALSE(copy.empty());
  const std::filesystem::path folder = copy.parent_path();
  EXPECT_NE(folder.filename().string(), "vorpane-tiled-" + std::to_string(getpid()));
  EXPECT_FALSE(std::filesystem::is_symlink(folder));
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(folder).permissions() & (perms::group_all | perms::others_all),
            perms::none);
}

// A layer whose pictures of two images overlap is drawn from one sheet of both, which carries a
// normal map when one of them has one; a layer whose images cannot make a sheet (one wider than
// a sheet may be, or a file smaller than its tileset reads) draws each from its own image.
TEST_F(MapBuilderTest, ALayerSheetHoldsItsImagesOrTheyStandApart) {
  ASSERT_FALSE(scratch_.empty());
  const auto png = [&](const char* name, int width, int height) {
    const std::vector<std::uint8_t> bytes = vptest::MakePng(
        width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 200));
    std::ofstream(scratch_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  png("a.png", 16, 16);
  png("aNormal.png", 16, 16);
  png("b.png", 16, 16);
  png("wide.png", 4097, 1);
  const struct {
    const char* name;
    const char* second;  // the second tile's image and the width the tileset says it has
    int secondWidth;
    bool sheet;
  } cases[] = {
      {"two small images", "b.png", 16, true},
      {"an image wider than a sheet", "wide.png", 4097, false},
      {"a file smaller than its tileset says", "b.png", 32, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(scratch_ / "sheet.tmx")
        << R"(<map orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="a" tilewidth="16" tileheight="16" tilecount="1" columns="0"><tile id="0"><image source="a.png" width="16" height="16"/></tile></tileset>
 <tileset firstgid="2" name="b" tilewidth=")"
        << c.secondWidth << R"(" tileheight="1" tilecount="1" columns="1"><image source=")"
        << c.second << R"(" width=")" << c.secondWidth << R"(" height="1"/></tileset>
 <objectgroup name="things"><object id="1" gid="1" x="0" y="16" width="16" height="16"/><object id="2" gid="2" x="4" y="8" width="16" height="16"/></objectgroup>
</map>)";
    ASSERT_NE(Load(first_, (scratch_ / "sheet.tmx").string()), "") << TakeConsole();
    std::vector<RefC<ObjectC>> objects;
    Area(first_)
        .GetActorSet()
        ->GetActor(std::stoi(Run(first_, "return act")), "test")
        ->GetAliveObjects(objects);
    std::set<std::string> sheets;
    std::string normalMap;
    for (const RefC<ObjectC>& object : objects) {
      if (!object->sprite.IsValid() || object->sprite->GetZ() > 5) continue;
      const RefC<SpriteSheetC> sheet = object->sprite->GetClip()->GetSheet();
      sheets.insert(sheet->GetName());
      normalMap = sheet->GetNormalMapPath();
    }
    if (c.sheet) {
      ASSERT_EQ(sheets.size(), 1u);
      EXPECT_NE(sheets.begin()->find("layer_"), std::string::npos);
      EXPECT_TRUE(std::filesystem::exists(normalMap)) << normalMap;
    } else {
      EXPECT_EQ(sheets.size(), 2u);
    }
    EXPECT_EQ(Run(first_, "VpUnloadTiledMap(map)"), "");
  }
}

TEST(PictureFolderTest, EachIsNewAndGoesWithWhatItHolds) {
  std::filesystem::path held;
  {
    const PictureFolderC one, two;
    ASSERT_FALSE(one.Path().empty());
    EXPECT_NE(one.Path(), two.Path());
    held = one.Path();
    std::ofstream(held / "copy.png") << "x";
    ASSERT_TRUE(std::filesystem::exists(held / "copy.png"));
  }
  EXPECT_FALSE(std::filesystem::exists(held));
}

}  // namespace
