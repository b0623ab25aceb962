// The Tiled map functions as a script uses them: a map loaded into an area answers its layers,
// objects and properties, makes its sprites, bodies and occluders, unloads, and refuses what it
// cannot read with one ERROR line naming the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "foundation/config.h"
#include "physics/collision_space.h"
#include "graphics/sprite_sheet.h"
#include "platform/fx/image.h"
#include "scene/light_space_object.h"
#include "scene/sprite.h"
#include "tests/support/layer_bytes.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/png_writer.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/object.h"

namespace {

const std::string kSandbox = "/usr/share/doc/tiled/examples/sticker-knight/map/sandbox.tmx.gz";

class TiledLibraryTest : public vptest::AreaWorldTest {
 protected:
  std::string Env() { return std::to_string(first_); }
  // A scratch folder holding two.png: a 32 x 16 white picture, two 16-pixel tiles.
  static void WriteTwoTiles(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "two.png", std::ios::binary) << vptest::WhitePng(32, 16);
  }
  // The sprites of the map's actor `act` that show pictures (not the batching pads beyond z 5),
  // in the actor's order.
  std::vector<SpriteC*> MapPictures() {
    std::vector<RefC<ObjectC>> objects;
    Area(first_)
        .GetActorSet()
        ->GetActor(std::stoi(Run(first_, "return act")), "test")
        ->GetAliveObjects(objects);
    std::vector<SpriteC*> sprites;
    for (const RefC<ObjectC>& object : objects) {
      if (object->sprite.IsValid() && object->sprite->GetZ() < 5)
        sprites.push_back(object->sprite.operator->());
    }
    return sprites;
  }
  // Loads the map at 16 pixels a unit into the Lua globals `map` and `act`.
  bool LoadsIntoMapAndAct(const std::filesystem::path& tmx) {
    return Run(first_, "map, act = VpLoadTiledMap(" + Env() + ", '" + tmx.string() +
                           "', 0, 0, 16)\nreturn map ~= nil") == "true\n";
  }
  // The lines of the console that start with "ERROR".
  std::string ErrorLines() {
    std::string lines, line;
    std::istringstream in(TakeConsole());
    while (std::getline(in, line)) {
      if (line.rfind("ERROR", 0) == 0) lines += line + "\n";
    }
    return lines;
  }
};

TEST_F(TiledLibraryTest, SandboxObjectsLayersAndBodies) {
  ASSERT_EQ(Run(first_, "map, act = VpLoadTiledMap(" + Env() + ", '" + kSandbox +
                            "', -10, 20, 32)\n"
                            "return map ~= nil"),
            "true\n");
  EXPECT_EQ(ErrorLines(), "");
  // Counts by shape, as the file has them: every object of the sandbox is a picture (a tile
  // object) but the two bounds rectangles.
  EXPECT_EQ(Run(first_, R"(
    local counts = {}
    for _, o in ipairs(VpGetTiledMapObjects(map)) do counts[o.shape] = (counts[o.shape] or 0) + 1 end
    return #VpGetTiledMapObjects(map), counts.tile, counts.rectangle)"),
            "114\n112\n2\n");
  // The hero marker, from its template, placed in the world: (45, 979.5) map pixels at 32 a unit
  // from (-10, 20).
  EXPECT_EQ(Run(first_, R"(
    for _, o in ipairs(VpGetTiledMapObjects(map)) do
      if o.name == 'hero' then return o.type, o.layer, o.x, o.y, o.width, o.height end
    end)"),
            "hero\ngame\n-8.59375\n-10.609375\n4\n5\n");
  // Properties keep their types: numbers and booleans as such.
  EXPECT_EQ(Run(first_, R"(
    for _, o in ipairs(VpGetTiledMapObjects(map)) do
      if o.name == 'block' then return o.properties.bodyType, o.properties.density, type(o.properties.friction) end
    end)"),
            "dynamic\n2\nnumber\n");
  EXPECT_EQ(Run(first_, R"(
    local names = {}
    for _, l in ipairs(VpGetTiledMapLayers(map)) do names[#names + 1] = l.name .. ':' .. l.kind end
    return table.concat(names, ' '))"),
            "parallax:objects background:objects ground:objects castle:objects castledeco:objects "
            "shading:objects game:objects above:objects bounds:objects\n");
  // The eighteen objects whose bodyType is "static" (sixteen ground pieces, the two bounds) are
  // bodies; nothing asks for occluders. 79 x 45 tiles of 32 pixels cover 79 x 45 units from the
  // map's point.
  EXPECT_EQ(Run(first_,
                "local info = VpGetTiledMapInfo(map)\n"
                "return info.width, info.height, info.bodies, info.lightOccluders, "
                "info.navOccluders, info.widthInUnits, info.heightInUnits, info.left, info.top"),
            "79\n45\n18\n0\n0\n79\n45\n-10\n20\n");
  // One sprite per visible picture (the bounds layer is hidden), bodies on objects of their own,
  // and three pads for each of the 12 textures drawn (they keep its texture runs batched): the
  // parallax, ground and castle layers, whose pictures of different images overlap, each draw
  // from one sheet of their images.
  AreaC& area = Area(first_);
  const int actor = std::stoi(Run(first_, "return act"));
  EXPECT_EQ(area.GetActorSet()->GetActor(actor, "test")->CountAliveObjects(), 112 + 18 + 3 * 12);
  // The actor set knows every object the map made (events and releases find them by id).
  std::vector<RefC<ObjectC>> objects;
  area.GetActorSet()->GetActor(actor, "test")->GetAliveObjects(objects);
  for (const RefC<ObjectC>& object : objects) {
    EXPECT_TRUE(area.GetActorSet()->GetActorFromObjectUniqueId(object->uniqueId, "test").IsValid());
  }
  EXPECT_EQ(Run(first_, "return VpUnloadTiledMap(map)"), "");
  EXPECT_FALSE(area.GetActorSet()->GetActor(actor, "test").IsValid());
  TakeConsole();
  // A second unload finds nothing.
  EXPECT_EQ(Run(first_, "return VpUnloadTiledMap(map)"), "0\n");
  EXPECT_EQ(ErrorLines(), "ERROR: VpUnloadTiledMap: no map is loaded with handle 1\n");
}

TEST_F(TiledLibraryTest, ShapesBecomeBodiesAndOccluders) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_shapes_" + Env() + ".tmx");
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16">
 <objectgroup name="solid">
  <properties><property name="bodyType" value="static"/><property name="nav" type="bool" value="true"/></properties>
  <object id="1" x="0" y="0" width="32" height="16"/>
  <object id="2" x="0" y="32" width="16" height="16"><ellipse/></object>
  <object id="3" x="32" y="32"><polygon points="0,0 16,0 16,16 8,4 0,16"/></object>
  <object id="4" x="0" y="60"><polyline points="0,0 64,0"/></object>
  <object id="5" x="40" y="8"><properties><property name="bodyType" value="none"/><property name="light" type="bool" value="true"/></properties><point/></object>
 </objectgroup>
 <objectgroup name="decor"><object id="6" x="10" y="10" width="4" height="4"><properties><property name="light" type="bool" value="true"/></properties></object></objectgroup>
</map>)";
  ASSERT_EQ(Run(first_, "map = VpLoadTiledMap(" + Env() + ", '" + map.string() +
                            "', 0, 0, 16)\n"
                            "local info = VpGetTiledMapInfo(map)\n"
                            "return info.bodies, info.lightOccluders, info.navOccluders"),
            "4\n1\n3\n");
  EXPECT_EQ(ErrorLines(), "");
  // A polygon's points come back in world units, y up, relative to its point.
  EXPECT_EQ(Run(first_,
                "local o = VpGetTiledMapObjects(map)[3]\n"
                "return o.shape, o.x, o.y, #o.points, o.points[4][1], o.points[4][2]"),
            "polygon\n2\n-2\n5\n0.5\n-0.25\n");
  std::filesystem::remove(map);
}

// A tile's collision shape turns with the tile: the diagonal flip exchanges x and y before the
// horizontal and vertical flips. The tile's shape is a strip along its top edge.
TEST_F(TiledLibraryTest, TileCollisionShapesFollowTheTilesFlips) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_flips_" + Env() + ".tmx");
  // plain, diagonal, diagonal + horizontal, vertical
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="4" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="1" columns="0">
  <tile id="0"><objectgroup draworder="index"><object id="1" x="0" y="0" width="16" height="4"/></objectgroup></tile>
 </tileset>
 <layer name="ground" width="4" height="1">
  <properties><property name="bodyType" value="static"/></properties>
  <data encoding="csv">1,536870913,2684354561,1073741825</data>
 </layer>
</map>)";
  ASSERT_EQ(Run(first_, "map = VpLoadTiledMap(" + Env() + ", '" + map.string() +
                            "', 0, 0, 16)\n"
                            "return VpGetTiledMapInfo(map).bodies"),
            "1\n");
  EXPECT_EQ(ErrorLines(), "");
  // Probes inside each tile (map pixels from its top-left): which of its edges has the strip.
  const struct {
    const char* edge;
    float x, y;
  } probes[] = {{"top", 8, 2}, {"left", 2, 8}, {"right", 14, 8}, {"bottom", 8, 14}};
  const char* const expected[] = {"top", "left", "right", "bottom"};
  RigidCollisionSpaceC& space = *Area(first_).GetCollisionSpace();
  for (int tile = 0; tile < 4; ++tile) {
    std::string found;
    for (const auto& probe : probes) {
      if (space.NearestPointQueryAny({(tile * 16 + probe.x) / 16, -probe.y / 16}, 0.01f))
        found += probe.edge;
    }
    EXPECT_EQ(found, expected[tile]) << "tile " << tile;
  }
  std::filesystem::remove(map);
}

// A floor of tiles is one surface: a box without friction pushed along it slides over every
// seam between two tiles and stops at the face of a wall of tiles. Full tiles merge into
// rectangles, a row's run with the equal runs below it (floor, the shorter row under it, the
// wall: three rectangles of two triangles); the ramp keeps its own shape.
TEST_F(TiledLibraryTest, ABoxSlidesAlongAFloorOfTilesUpToAWallsFace) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_floor_" + Env() + ".tmx");
  std::string rows[6];
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 20; ++column) {
      const bool wall = row >= 1 && row <= 3 && (column == 15 || column == 16);
      const bool floor = row == 4 || (row == 5 && column < 10);
      const bool ramp = row == 3 && column == 18;
      rows[row] += std::string(column ? "," : "") + (wall || floor ? "1" : ramp ? "2" : "0");
    }
  }
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="20" height="6" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="0">
  <tile id="0"><objectgroup draworder="index"><object id="1" x="0" y="0" width="16" height="16"/></objectgroup></tile>
  <tile id="1"><objectgroup draworder="index"><object id="1" x="0" y="0"><polygon points="0,16 16,0 16,16"/></object></objectgroup></tile>
 </tileset>
 <layer name="ground" width="20" height="6">
  <properties><property name="bodyType" value="static"/></properties>
  <data encoding="csv">)"
      << rows[0] << ",\n"
      << rows[1] << ",\n"
      << rows[2] << ",\n"
      << rows[3] << ",\n"
      << rows[4] << ",\n"
      << rows[5] << R"(</data>
 </layer>
</map>)";
  ASSERT_TRUE(LoadsIntoMapAndAct(map));
  EXPECT_EQ(ErrorLines(), "");
  AreaC& area = Area(first_);
  std::vector<RefC<ObjectC>> objects;
  area.GetActorSet()
      ->GetActor(std::stoi(Run(first_, "return act")), "test")
      ->GetAliveObjects(objects);
  int parts = 0;
  for (const RefC<ObjectC>& object : objects)
    if (!object->collisionShape.IsNull()) parts += object->collisionShape->GetNumComponents();
  EXPECT_EQ(parts, 7);

  // The floor's top is at y = -4, the wall's face at x = 15. The box lands from 1 unit up,
  // which sinks it into the floor as a walking character is, then a steady force pushes it.
  RigidCollisionSpaceC& space = *area.GetCollisionSpace();
  CollisionShapeC* box =
      space.CreateBody(1.5f, -2.2f, 0, 1, space.ComputeMomentForBox(1, 0.8f, 1.6f), 0, 0).Get();
  box->AddBoxShape(0.8f, 1.6f, 0, 0);
  box->EnableCollisionDetectionAndResponse();
  for (int step = 0; step < 60; ++step) space.Step(1.0 / 60.0);
  box->ApplyForce({2, 0}, {0, 0});
  for (int step = 0; step < 600; ++step) space.Step(1.0 / 60.0);
  const Vector4 at = box->GetPosition();
  // Its side at the face, in by no more than the contact slop.
  EXPECT_GT(at.x + 0.4f, 14.99f) << "stopped at x " << at.x;
  EXPECT_LE(at.x + 0.4f, 15.2f);
  EXPECT_NEAR(at.y, -3.2f, 0.2f);
  EXPECT_NEAR(box->GetRotation(), 0.0f, 0.01f);
  std::filesystem::remove(map);
}

// An animated tile plays on every cell and tile object that shows it, all in step, as the sprite
// space's clock runs: tile 0 shows itself for 100 ms, then tile 1 for 300 ms. Tile 1 placed on
// its own stays still.
TEST_F(TiledLibraryTest, AnimatedTilesPlayTheirFramesInStep) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tiled_animation_" + Env());
  WriteTwoTiles(folder);
  std::ofstream(folder / "map.tmx")
      << R"(<map orientation="orthogonal" width="2" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <image source="two.png" width="32" height="16"/>
  <tile id="0"><animation><frame tileid="0" duration="100"/><frame tileid="1" duration="300"/></animation></tile>
 </tileset>
 <layer name="ground" width="2" height="1"><data encoding="csv">1,2</data></layer>
 <objectgroup name="things"><object id="1" gid="1" x="40" y="16" width="16" height="16"/></objectgroup>
</map>)";
  ASSERT_TRUE(LoadsIntoMapAndAct(folder / "map.tmx"));
  EXPECT_EQ(ErrorLines(), "");
  AreaC& area = Area(first_);
  // The pictures, left to right.
  std::vector<SpriteC*> sprites = MapPictures();
  ASSERT_EQ(sprites.size(), 3u);
  std::sort(sprites.begin(), sprites.end(), [](const SpriteC* a, const SpriteC* b) {
    return a->GetPosition().x < b->GetPosition().x;
  });
  // The left edge of the texture rectangle each sprite draws: 0 shows tile 0, 0.5 tile 1.
  const auto lefts = [&] {
    std::vector<float> out;
    for (const SpriteC* sprite : sprites) {
      Vector2 origin, extent, pivot;
      sprite->GetDrawRect(origin, extent, pivot);
      EXPECT_FLOAT_EQ(extent.x, 0.5f);
      out.push_back(origin.x);
    }
    return out;
  };
  const struct {
    double step;  // seconds the sprite space runs before the look
    std::vector<float> lefts;
  } looks[] = {
      {0.05, {0.0f, 0.5f, 0.0f}},
      {0.10, {0.5f, 0.5f, 0.5f}},  // 150 ms
      {0.20, {0.5f, 0.5f, 0.5f}},  // 350 ms
      {0.10, {0.0f, 0.5f, 0.0f}},  // 450 ms: round again
  };
  GraphicalSpaceC& space = *area.GetObjectSpaces().sprites;
  for (const auto& look : looks) {
    space.Update(look.step);
    EXPECT_EQ(lefts(), look.lefts);
  }
  // The animated sprites keep the still tile's texture, so they batch with it.
  EXPECT_EQ(sprites[0]->GetTextureId(), sprites[1]->GetTextureId());
  Run(first_, "VpUnloadTiledMap(map)");

  // Overlapped by a picture of another image, the animated tile object is drawn from its layer's
  // sheet of both images, and plays the same cells where its image stands there.
  std::ofstream(folder / "one.png", std::ios::binary) << vptest::WhitePng(16, 16);
  std::ofstream(folder / "sheet.tmx")
      << R"(<map orientation="orthogonal" width="4" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <image source="two.png" width="32" height="16"/>
  <tile id="0"><animation><frame tileid="0" duration="100"/><frame tileid="1" duration="300"/></animation></tile>
 </tileset>
 <tileset firstgid="3" name="o" tilewidth="16" tileheight="16" tilecount="1" columns="0">
  <tile id="0"><image source="one.png" width="16" height="16"/></tile>
 </tileset>
 <objectgroup name="things"><object id="1" gid="1" x="0" y="16" width="16" height="16"/><object id="2" gid="3" x="8" y="16" width="16" height="16"/></objectgroup>
</map>)";
  ASSERT_TRUE(LoadsIntoMapAndAct(folder / "sheet.tmx"));
  EXPECT_EQ(ErrorLines(), "");
  sprites = MapPictures();
  ASSERT_EQ(sprites.size(), 2u);
  const SpriteC& animated = *sprites[0];
  ASSERT_EQ(animated.GetClip()->GetSheet()->GetName(),
            sprites[1]->GetClip()->GetSheet()->GetName());
  const Vector2 sheet = animated.GetClip()->GetSheet()->GetImageSize();
  // The cell's left and width in the sheet's pixels.
  const auto cell = [&] {
    Vector2 origin, extent, pivot;
    animated.GetDrawRect(origin, extent, pivot);
    return std::pair{origin.x * sheet.x, extent.x * sheet.x};
  };
  space.Update(0.05);
  const auto [first, width] = cell();
  // two.png, the layer's first image, stands past the clear pixel round it.
  EXPECT_FLOAT_EQ(first, 1.0f);
  EXPECT_FLOAT_EQ(width, 16.0f);
  space.Update(0.10);
  EXPECT_FLOAT_EQ(cell().first, first + 16.0f);
  std::filesystem::remove_all(folder);
}

// A text object is drawn as a picture of its box, its text set with the engine's fonts where the
// box's alignment puts it, in its colour, broken into lines when it wraps; its text stays
// readable from Lua.
TEST_F(TiledLibraryTest, TextObjectsAreDrawnInTheirBoxes) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_text_" + Env() + ".tmx");
  const auto text = [](int id, const char* style, const char* words) {
    return "<object id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(id * 100) +
           "\" y=\"0\" width=\"100\" height=\"60\"><text " + style + ">" + words +
           "</text></object>\n";
  };
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="8" height="4" tilewidth="16" tileheight="16">
 <objectgroup name="signs">
)" + text(1, R"(color="#ff0000" pixelsize="20")", "Hi") +
             text(2, R"(halign="center" valign="center")", "Hi") +
             text(3, R"(halign="right" valign="bottom")", "Hi") +
             text(4, R"(wrap="1")", "one two three four five") +
             text(5, "", "one two three four five") + text(6, R"(pixelsize="14")", "Hello Tiled") +
             R"( </objectgroup>
</map>)";
  ASSERT_EQ(Run(first_, "map, act = VpLoadTiledMap(" + Env() + ", '" + map.string() +
                            "', 0, 0, 16)\n"
                            "local o = VpGetTiledMapObjects(map)[4]\n"
                            "return o.shape, o.text, o.width, o.obIndex ~= nil"),
            "text\none two three four five\n6.25\ntrue\n");
  EXPECT_EQ(ErrorLines(), "");
  AreaC& area = Area(first_);
  const HandleC<ActorC> actor =
      area.GetActorSet()->GetActor(std::stoi(Run(first_, "return act")), "test");
  struct InkC {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inked pixels, inclusive
    int width = 0, height = 0;                                   // of the picture
    bool oneColour = true;
    std::uint8_t r = 0, g = 0, b = 0;
  };
  const auto ink = [&](int object) {
    InkC found;
    const int obIndex = std::stoi(
        Run(first_, "return VpGetTiledMapObjects(map)[" + std::to_string(object) + "].obIndex"));
    const SpriteC& sprite = *actor->GetObjectA(obIndex)->sprite.operator->();
    // The sprite spans the box: 100 x 60 map pixels at 16 a unit.
    EXPECT_FLOAT_EQ(sprite.GetScaledFrameSize().x, 100.0f / 16);
    EXPECT_FLOAT_EQ(sprite.GetScaledFrameSize().y, 60.0f / 16);
    std::ifstream in(sprite.GetClip()->GetSheet()->GetTexturePath(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fx::DecodedImage image;
    EXPECT_TRUE(fx::DecodeImageRgba8(bytes.data(), bytes.size(), &image));
    found.width = image.width;
    found.height = image.height;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y * image.width + x) * 4];
        if (p[3] == 0) continue;
        found.left = std::min(found.left, x), found.right = std::max(found.right, x);
        found.top = std::min(found.top, y), found.bottom = std::max(found.bottom, y);
        if (found.right < 0 || (found.r == 0 && found.g == 0 && found.b == 0)) {
          found.r = p[0], found.g = p[1], found.b = p[2];
        }
        found.oneColour = found.oneColour && p[0] == found.r && p[1] == found.g && p[2] == found.b;
      }
    }
    return found;
  };
  const InkC red = ink(1), centred = ink(2), corner = ink(3), wrapped = ink(4), long_ = ink(5),
             hello = ink(6);
  EXPECT_EQ(red.width, 100);
  EXPECT_EQ(red.height, 60);
  EXPECT_TRUE(red.oneColour);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  // Left and top: the ink starts at the box's corner.
  EXPECT_LT(red.left, 4);
  EXPECT_LT(red.top, 8);
  // Centred both ways: equal margins, to a pixel or two of the glyphs' own bearings.
  EXPECT_NEAR(centred.left, 99 - centred.right, 2);
  EXPECT_NEAR(centred.top, 59 - centred.bottom, 4);
  // Right and bottom: the ink ends at the far corner.
  EXPECT_GT(corner.right, 95);
  EXPECT_GT(corner.bottom, 50);
  // Wrapped within 100 pixels the words take two lines; unwrapped they run past the box and are
  // cut at its edge.
  EXPECT_GT(wrapped.bottom - wrapped.top, long_.bottom - long_.top + 12);
  EXPECT_GT(long_.right, 90);
  // The pixel size is the em, as the editor sets it: its own picture of this text is 71 x 11
  // pixels of ink (a cell height of 14 made it 59 x 10).
  EXPECT_NEAR(hello.right - hello.left + 1, 71, 3);
  EXPECT_NEAR(hello.bottom - hello.top + 1, 11, 1);
  std::filesystem::remove(map);
}

// Layers with parallax stand (1 - factor) x (view centre - parallax origin) off, as the editor
// draws them, from the frame the camera moves in; a group's factor multiplies its layers'. A
// repeated image layer is one sprite of whole copies over three times the map's width.
TEST_F(TiledLibraryTest, ParallaxLayersFollowTheViewAndImagesRepeat) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tiled_parallax_" + Env());
  WriteTwoTiles(folder);
  std::string csv = "1";  // one tile at the top-left cell
  for (int cell = 1; cell < 100; ++cell) csv += ",0";
  // 160 x 160 map pixels, the parallax origin at (32, 16): world (2, -1) at 16 pixels a unit.
  std::ofstream(folder / "map.tmx")
      << R"(<map orientation="orthogonal" width="10" height="10" tilewidth="16" tileheight="16" parallaxoriginx="32" parallaxoriginy="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="2"><image source="two.png" width="32" height="16"/></tileset>
 <group name="far" parallaxx="0.5" parallaxy="0.5">
  <imagelayer name="sky" parallaxx="0.5"><image source="two.png" width="32" height="16"/></imagelayer>
 </group>
 <imagelayer name="strip" offsetx="8" offsety="40" repeatx="1"><image source="two.png" width="32" height="16"/></imagelayer>
 <layer name="near" width="10" height="10" parallaxx="2"><data encoding="csv">)" +
             csv + R"(</data></layer>
</map>)";
  ASSERT_TRUE(LoadsIntoMapAndAct(folder / "map.tmx"));
  EXPECT_EQ(ErrorLines(), "");
  AreaC& area = Area(first_);
  // The pictures by their size in units: the sky 2 x 1, the strip 32 x 1, the near tile 1 x 1.
  std::map<float, const SpriteC*> byWidth;
  for (const SpriteC* sprite : MapPictures()) {
    byWidth[sprite->GetScaledFrameSize().x] = sprite;
  }
  ASSERT_EQ(byWidth.size(), 3u);
  const SpriteC& sky = *byWidth.at(2.0f);
  const SpriteC& strip = *byWidth.at(32.0f);
  const SpriteC& near = *byWidth.at(1.0f);
  // Sixteen copies from map x -184, the one at the layer's offset among them.
  Vector2 origin, extent, pivot;
  strip.GetDrawRect(origin, extent, pivot);
  EXPECT_FLOAT_EQ(extent.x, 16.0f);
  EXPECT_FLOAT_EQ(extent.y, 1.0f);
  const struct {
    float cameraX, cameraY;
    Vector2 sky, near;  // centres in world units
  } views[] = {
      // At the origin every layer stands where its offsets put it.
      {2, -1, {1, -0.5f}, {0.5f, -0.5f}},
      // 64 map pixels right of it and 32 down: the sky (0.25, 0.5) moves 48 right and 16 down,
      // the near layer (2, 1) 64 left.
      {6, -3, {4, -1.5f}, {-3.5f, -0.5f}},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.cameraX);
    Run(first_, "CppSetCameraPosition(" + Env() + ", " + std::to_string(view.cameraX) + ", " +
                    std::to_string(view.cameraY) + ")");
    area.Update(1.0 / 30);
    EXPECT_FLOAT_EQ(sky.GetPosition().x, view.sky.x);
    EXPECT_FLOAT_EQ(sky.GetPosition().y, view.sky.y);
    EXPECT_FLOAT_EQ(near.GetPosition().x, view.near.x);
    EXPECT_FLOAT_EQ(near.GetPosition().y, view.near.y);
    EXPECT_FLOAT_EQ(strip.GetPosition().x, 4.5f);
    EXPECT_FLOAT_EQ(strip.GetPosition().y, -3.0f);
  }
  std::filesystem::remove_all(folder);
}

// With its defaults a map stands where a light made with its defaults reaches (depths 5 down)
// and behind z 0, where a script's sprites stand by default; a z given stands its first layer
// there. Each layer is one depth; an object layer whose pictures of two images overlap draws
// them all from one sheet, so they stack in the order they were made whatever the zoom (the
// order of depths once stepped for them went after the order of textures, and did nothing).
TEST_F(TiledLibraryTest, DepthsAndZsStandTheMapInLightAndBehindTheGame) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tiled_depths_" + Env());
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.png", "b.png"}) {
    std::ofstream(folder / name, std::ios::binary) << vptest::WhitePng(16, 16);
  }
  // Objects in the file's order: a; b over a; a far from both; a over b, which the order of two
  // textures would draw beneath b.
  std::ofstream(folder / "map.tmx")
      << R"(<map orientation="orthogonal" width="16" height="2" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="0">
  <tile id="0"><image source="a.png" width="16" height="16"/></tile>
  <tile id="1"><image source="b.png" width="16" height="16"/></tile>
 </tileset>
 <layer name="ground" width="16" height="2"><data encoding="csv">1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0</data></layer>
 <objectgroup name="things" draworder="index">
  <object id="1" gid="1" x="0" y="32" width="16" height="16"/>
  <object id="2" gid="2" x="8" y="32" width="16" height="16"/>
  <object id="3" gid="1" x="200" y="32" width="16" height="16"/>
  <object id="4" gid="1" x="12" y="32" width="16" height="16"/>
 </objectgroup>
 <layer name="over" width="16" height="2"><data encoding="csv">0,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0</data></layer>
</map>)";
  AreaC& area = Area(first_);
  const struct {
    const char* options;
    std::string layers;   // name depth lastDepth z lastZ, z in steps of 0.00025
    std::string objects;  // the depth of each object's sprite
  } cases[] = {
      // The nearest picture a step behind 0; each layer a step nearer than the one before, each
      // object's picture too.
      {"nil", "ground 5 5 7 7, things 4 4 5 2, over 3 3 1 1", "4 4 4 4"},
      {"{z = 0}", "ground 5 5 0 0, things 4 4 -2 -5, over 3 3 -6 -6", "4 4 4 4"},
      {"{depth = 20, z = 1}",
       "ground 20 20 4000 4000, things 19 19 3998 3995, over 18 18 3994 3994", "19 19 19 19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(
        Run(first_, "map, act = VpLoadTiledMap(" + Env() + ", '" + (folder / "map.tmx").string() +
                        "', 0, 0, 16, " + c.options + ")\nreturn map ~= nil"),
        "true\n");
    EXPECT_EQ(ErrorLines(), "");
    EXPECT_EQ(Run(first_, R"(
      local out = {}
      local function steps(z) return string.format('%d', math.floor(z / 0.00025 + 0.5)) end
      for _, l in ipairs(VpGetTiledMapLayers(map)) do
        out[#out + 1] = l.name .. ' ' .. l.depth .. ' ' .. l.lastDepth .. ' ' .. steps(l.z) .. ' ' .. steps(l.lastZ)
      end
      return table.concat(out, ', '))"),
              c.layers + "\n");
    const HandleC<ActorC> actor =
        area.GetActorSet()->GetActor(std::stoi(Run(first_, "return act")), "test");
    std::string depths;
    std::set<std::string> sheets;
    for (int object = 1; object <= 4; ++object) {
      const int obIndex = std::stoi(
          Run(first_, "return VpGetTiledMapObjects(map)[" + std::to_string(object) + "].obIndex"));
      const SpriteC& sprite = *actor->GetObjectA(obIndex)->sprite.operator->();
      depths += (depths.empty() ? "" : " ") + std::to_string(sprite.GetDepth());
      sheets.insert(sprite.GetClip()->GetSheet()->GetName());
    }
    EXPECT_EQ(depths, c.objects);
    EXPECT_EQ(sheets.size(), 1u) << "the layer's pictures share one texture";
    Run(first_, "VpUnloadTiledMap(map)");
  }
  std::filesystem::remove_all(folder);
}

// A light occluder is its shape's outline, cast from the far side: a platform of three solid
// tiles (and a box drawn as an object) under a light is shadowed below, never on itself. Made
// of each tile's two triangles, every tile once shaded half of itself from its diagonal.
TEST_F(TiledLibraryTest, OccludersAreOutlinesThatLeaveTheirShapesLit) {
  const std::filesystem::path map =
      std::filesystem::temp_directory_path() / ("tiled_occluders_" + Env() + ".tmx");
  // Row 2: a platform over columns 1 to 3, world x 1..4, y -2..-3 at 16 pixels a unit; the box
  // over x 6..8, y -2..-3.
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="10" height="5" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="1" columns="0">
  <tile id="0"><objectgroup draworder="index"><object id="1" x="0" y="0" width="16" height="16"/></objectgroup></tile>
 </tileset>
 <layer name="ground" width="10" height="5">
  <properties><property name="light" type="bool" value="true"/></properties>
  <data encoding="csv">0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0, 0,1,1,1,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0</data>
 </layer>
 <objectgroup name="boxes"><object id="1" x="96" y="32" width="32" height="16"><properties><property name="light" type="bool" value="true"/></properties></object></objectgroup>
</map>)";
  ASSERT_TRUE(LoadsIntoMapAndAct(map));
  EXPECT_EQ(ErrorLines(), "");
  EXPECT_EQ(Run(first_, "return VpGetTiledMapInfo(map).lightOccluders"), "2\n");
  std::vector<RefC<ObjectC>> objects;
  Area(first_)
      .GetActorSet()
      ->GetActor(std::stoi(Run(first_, "return act")), "test")
      ->GetAliveObjects(objects);
  const auto inShadow = [](const ShadowGeometryC& shadow, float x, float y) {
    const auto side = [](const Vector2& a, const Vector2& b, float px, float py) {
      return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    for (std::size_t i = 0; i + 2 < shadow.indices.size(); i += 3) {
      const Vector2& a = shadow.vertices[shadow.indices[i]];
      const Vector2& b = shadow.vertices[shadow.indices[i + 1]];
      const Vector2& c = shadow.vertices[shadow.indices[i + 2]];
      const float ab = side(a, b, x, y), bc = side(b, c, x, y), ca = side(c, a, x, y);
      if ((ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0)) return true;
    }
    return false;
  };
  const struct {
    float left, right;  // the shape's extent in x; both span y -3..-2
  } shapes[] = {{1, 4}, {6, 8}};
  int found = 0;
  for (const RefC<ObjectC>& object : objects) {
    if (!object->lightObject.IsValid()) continue;
    const LightSpaceObjectC& occluder = *object->lightObject.operator->();
    // One loop of four edges: the platform's tiles merged.
    EXPECT_EQ(occluder.GetOutline().edges.size(), 4u);
    // The layer's occluder stands at the map's corner, the box's at its own point.
    {
      const auto& shape = shapes[occluder.GetPosition().x < 1 ? 0 : 1];
      const float middle = (shape.left + shape.right) / 2;
      for (const float lightX : {middle, shape.left - 1, shape.right + 1}) {
        SCOPED_TRACE(lightX);
        ShadowGeometryC shadow;
        occluder.GenerateProjectionGeometry(shadow, Vector4{lightX, 2, 0, 1}, 0, 50);
        if (shadow.indices.empty()) continue;
        ++found;
        for (float x = shape.left + 0.05f; x < shape.right; x += 0.1f) {
          for (float y = -2.95f; y < -2; y += 0.1f)
            EXPECT_FALSE(inShadow(shadow, x, y)) << x << "," << y;
        }
        EXPECT_TRUE(inShadow(shadow, middle, -4)) << "below the shape";
      }
    }
  }
  EXPECT_EQ(found, 6);
  std::filesystem::remove(map);
}

TEST_F(TiledLibraryTest, BadMapsAndArgumentsGiveOneErrorLine) {
  const struct {
    std::string call;   // ENV stands for the area's index
    std::string error;  // the one ERROR line
  } cases[] = {
      {"VpLoadTiledMap(ENV, '/nonexistent/level.tmx', 0, 0, 32)",
       "ERROR: VpLoadTiledMap: /nonexistent/level.tmx: no such file\n"},
      {"VpLoadTiledMap(ENV, '" + std::string("/usr/share/doc/tiled/examples/desert.tsx") +
           "', 0, 0, 32)",
       "ERROR: VpLoadTiledMap: /usr/share/doc/tiled/examples/desert.tsx: the root element is "
       "<tileset>, not <map>\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 0)",
       "ERROR: VpLoadTiledMap: the position must be finite and pixelsPerUnit above 0\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 32, 7)",
       "ERROR: VpLoadTiledMap: options must be a table\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 32, {depth = 'deep'})",
       "ERROR: VpLoadTiledMap: option depth must be a number from -1e+06 to 1e+06\n"},
      {"VpLoadTiledMap(ENV, '" + kSandbox + "', 0, 0, 32, {nav = true})",
       "ERROR: VpLoadTiledMap: option nav must be \"bodies\" or false\n"},
      // (The world's own lookup reports first: its method line, named in the checked build.)
      {"VpLoadTiledMap(49, '" + kSandbox + "', 0, 0, 32)",
       std::string("ERROR: ") + (kChecked ? "WorldC::GetArea" : "") +
           "\nERROR: VpLoadTiledMap: no area with envIndex 49\n"},
      {"VpGetTiledMapObjects(12345)",
       "ERROR: VpGetTiledMapObjects: no map is loaded with handle 12345\n"},
  };
  for (const auto& c : cases) {
    std::string call = c.call;
    if (const std::size_t at = call.find("ENV"); at != std::string::npos)
      call.replace(at, 3, Env());
    SCOPED_TRACE(call);
    TakeConsole();
    EXPECT_EQ(Run(first_, "return " + call + " == nil"), "true\n");
    EXPECT_EQ(ErrorLines(), c.error);
  }
}

// A map that would draw more pictures than a machine holds (about a kilobyte and a half each)
// is refused whole, before anything of it is built, and the run goes on: the reader lets a layer
// of 2^24 cells through, 87 KB as the editor writes it, which built until the machine had no
// memory left. A hidden layer draws nothing and is not counted.
TEST_F(TiledLibraryTest, AMapOfMorePicturesThanAMachineHoldsIsRefusedBeforeBuilding) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tiled_too_many_" + Env());
  WriteTwoTiles(folder);
  const auto filled = [&](const char* name, int width, int height, bool visible) {
    // Tile 1 in every cell: four bytes, doubled until the layer is full.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::string cells("\x01\0\0\0", 4);
    while (cells.size() < bytes)
      cells.append(cells, 0, std::min(cells.size(), bytes - cells.size()));
    const std::filesystem::path map = folder / name;
    std::ofstream(map) << "<map orientation=\"orthogonal\" width=\"" << width << "\" height=\""
                       << height << R"(" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="2"><image source="two.png" width="32" height="16"/></tileset>
 <layer name="ground" width=")"
                       << width << "\" height=\"" << height << "\" visible=\"" << (visible ? 1 : 0)
                       << R"("><data encoding="base64" compression="zlib">)"
                       << vptest::Base64(vptest::Zlib(cells, 1)) << R"(</data></layer>
</map>)";
    return map;
  };
  const struct {
    const char* name;
    std::filesystem::path map;
    bool refused;
  } cases[] = {
      {"a layer of 4096 x 4096 tiles", filled("huge.tmx", 4096, 4096, true), true},
      {"one tile past the bound", filled("past.tmx", (1 << 20) + 1, 1, true), true},
      {"that layer hidden", filled("hidden.tmx", (1 << 20) + 1, 1, false), false},
  };
  GraphicalSpaceC& sprites = *Area(first_).GetObjectSpaces().sprites;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = sprites.GetNumSprites();
    EXPECT_EQ(Run(first_, "map = VpLoadTiledMap(" + Env() + ", '" + c.map.string() +
                              "', 0, 0, 16)\nreturn map == nil"),
              c.refused ? "true\n" : "false\n");
    EXPECT_EQ(ErrorLines(), c.refused ? "ERROR: VpLoadTiledMap: " + c.map.string() +
                                            ": draws more than 1048576 pictures, the most a "
                                            "map may draw\n"
                                      : "");
    if (c.refused) {
      EXPECT_EQ(sprites.GetNumSprites(), before) << "nothing was built";
    }
    Run(first_, "if map then VpUnloadTiledMap(map) end");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
