// Tiled maps drawn by the engine held against the editor's own picture of them: Debian's `tiled`
// example maps, loaded by a script with VpLoadTiledMap (one map pixel a world unit), drawn by
// the frame pipeline with no light but a white ambient and no post effects, and compared with
// the PNG that the editor's `tmxrasterizer` makes of the same map.
//
// The test window is 64 pixels square, so the frame is drawn window by window across the map.
// Figures: the mean absolute difference over all channels, and the worst 8 x 8 block's, both as
// fractions of full scale.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fx/image.h"
#include "scene/light_space.h"
#include "scene/sprite_space.h"
#include "tests/support/area_render.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = "/usr/share/doc/tiled/examples";

struct ImageC {
  int width = 0, height = 0;
  std::vector<float> rgb;  // 0..1, rows top first
};

// The editor's picture of a map, over black (the engine's sky here): its PNG has alpha.
bool Rasterize(const fs::path& map, const fs::path& png, const std::string& hide, ImageC& image) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string mapText = map.string(), pngText = png.string(), hideText = hide;
  std::vector<char*> argv = {const_cast<char*>("tmxrasterizer")};
  if (!hide.empty()) argv.insert(argv.end(), {const_cast<char*>("--hide-layer"), hideText.data()});
  argv.insert(argv.end(), {mapText.data(), pngText.data(), nullptr});
  pid_t child = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned =
      posix_spawnp(&child, "tmxrasterizer", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  fx::DecodedImage decoded;
  if (!fx::DecodeImageRgba8(file.data(), file.size(), &decoded)) return false;
  image.width = decoded.width;
  image.height = decoded.height;
  image.rgb.resize(std::size_t(image.width) * image.height * 3);
  for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i) {
    const float alpha = decoded.pixels[i * 4 + 3] / 255.0f;
    for (int c = 0; c < 3; ++c) image.rgb[i * 3 + c] = decoded.pixels[i * 4 + c] / 255.0f * alpha;
  }
  return true;
}

// Debian ships some maps and the files they name gzip-compressed, which the editor's tools do
// not read: a plain copy of the folder for them.
void GunzipFolder(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path relative = fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(to / relative);
    } else if (entry.path().extension() == ".gz") {
      gzFile in = gzopen(entry.path().c_str(), "rb");
      std::ofstream out(to / relative.parent_path() / entry.path().stem(), std::ios::binary);
      char buffer[65536];
      for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) out.write(buffer, n);
      gzclose(in);
    } else {
      fs::create_directories((to / relative).parent_path());
      fs::copy_file(entry.path(), to / relative, fs::copy_options::overwrite_existing);
    }
  }
}

struct DifferenceC {
  double mean = 0;  // over all pixels and channels
  double worstBlock = 0;
  int worstX = 0, worstY = 0;  // the worst block's top-left pixel
  int blocks = 0, blocksOver10 = 0;
};

DifferenceC Compare(const ImageC& a, const ImageC& b) {
  DifferenceC d;
  const int kBlock = 8;
  double total = 0;
  for (int by = 0; by + kBlock <= a.height; by += kBlock) {
    for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
      double block = 0;
      for (int y = by; y < by + kBlock; ++y) {
        for (int x = bx; x < bx + kBlock; ++x) {
          for (int c = 0; c < 3; ++c) {
            const std::size_t i = (std::size_t(y) * a.width + x) * 3 + c;
            block += std::fabs(a.rgb[i] - b.rgb[i]);
          }
        }
      }
      total += block;
      block /= kBlock * kBlock * 3;
      ++d.blocks;
      if (block > 0.10) ++d.blocksOver10;
      if (block > d.worstBlock) d.worstBlock = block, d.worstX = bx, d.worstY = by;
    }
  }
  d.mean = total / (double(a.width / kBlock * kBlock) * (a.height / kBlock * kBlock) * 3);
  return d;
}

void WritePng(const fs::path& path, const ImageC& image) {
  std::vector<uint8_t> bytes;
  for (float v : image.rgb) {
    bytes.push_back(uint8_t(std::lround(v * 255)));
    if (bytes.size() % 4 == 3) bytes.push_back(255);
  }
  const std::vector<uint8_t> png = vptest::MakePng(image.width, image.height, bytes);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

class TiledRenderTest : public vptest::AreaRenderTest {
 protected:
  // The engine's frame of the whole map, top-left at (0, 0), one map pixel a screen pixel: with
  // one map pixel a world unit the camera stands 32 units off, with `pixelsPerUnit` less than
  // one as much farther. Its near and far planes are the game's.
  ImageC DrawMap(const fs::path& map, const std::string& hide, int width, int height,
                 float pixelsPerUnit = 1) {
    EXPECT_EQ(Run(first_, "local map = VpLoadTiledMap(" + std::to_string(first_) + ", '" +
                              map.string() + "', 0, 0, " + std::to_string(pixelsPerUnit) +
                              ", {hide = {'" + hide + "'}}); return map ~= nil"),
              "true\n");
    AreaC& area = Area(first_);
    vptest::AreaSheetsViewC view(area);
    view.ambient[0] = view.ambient[1] = view.ambient[2] = view.ambient[3] = 1.0f;
    view.post.godRaysEnabled = false;
    ImageC image;
    image.width = width;
    image.height = height;
    image.rgb.assign(std::size_t(width) * height * 3, 0.0f);
    vptest::InFolderC content(VORPANE_CONTENT_DIR);
    area.SpriteSheets().LoadTextures(*gTextureDatabase);
    const int screen = int(vptest::kScreen);
    for (int wy = 0; wy < height; wy += screen) {
      for (int wx = 0; wx < width; wx += screen) {
        view.camera = vptest::PlaneCamera();
        view.camera.SetNearFar(1.0f, 100000.0f);
        view.camera.UpdatePerspectiveProjection();
        view.camera.SetPosition((wx + screen / 2.0f) / pixelsPerUnit,
                                -(wy + screen / 2.0f) / pixelsPerUnit, -32 / pixelsPerUnit);
        view.camera.UpdateView();
        view.drawList.clear();
        area.GetSpriteSpace()->Update(0.0);
        area.GetSpriteSpace()->BuildDrawList(view.drawList, view.camera);
        RenderFrame(*vptest::RenderWorld().device, view);
        const vptest::ReadBackC frame(GetRenderResources().frameTarget);
        for (int row = 0; row < screen && wy + row < height; ++row) {
          for (int column = 0; column < screen && wx + column < width; ++column) {
            const vptest::Rgba c = frame.At(column, row);
            float* out = &image.rgb[(std::size_t(wy + row) * width + wx + column) * 3];
            out[0] = std::clamp(c.r, 0.0f, 1.0f);
            out[1] = std::clamp(c.g, 0.0f, 1.0f);
            out[2] = std::clamp(c.b, 0.0f, 1.0f);
          }
        }
      }
    }
    view.drawList.clear();
    return image;
  }
};

TEST_F(TiledRenderTest, FramesMatchTheEditorsPictures) {
  VP_REQUIRE_DEVICE();
  const fs::path scratch = vptest::RenderWorld().scratch;
  GunzipFolder(kExamples / "sticker-knight/map", scratch / "sticker");
  const struct {
    const char* name;
    fs::path engineMap;      // as the engine reads it
    fs::path rasterizerMap;  // as the editor's tool reads it
    // A layer left out of both pictures: the editor's tool draws point and rectangle objects as
    // its markers (the engine draws no shapes), and draws objects made from templates as empty
    // markers, not as their tiles.
    const char* hide;
    // The worst 8 x 8 block allowed, and how many blocks may be off by more than 10 %. The
    // sandbox's castle layer draws one image (the battlements) both beneath and above another
    // (the tower's blocks): drawn from two textures, the soft edge of the upper battlement was
    // drawn first and kept the block beneath it out (8 blocks by the tower's top-left corner),
    // which the layer's sheet of both images mends. Without the map's pads, see-through
    // pictures drawn one by one before the batches beneath them showed the sky: 562 blocks. The
    // see-through sun of the sandbox and the torches' glows of sandbox2 (a layer of opacity 0.5)
    // lie over nothing, where a texel's alpha must weigh it once: weighed twice they read half
    // as bright (281 and 2035 blocks).
    double worstBlock;
    int blocksOver10;
  } cases[] = {
      {"desert", kExamples / "desert.tmx", kExamples / "desert.tmx", "", 0.10, 0},
      {"island", kExamples / "rpg/island.tmx", kExamples / "rpg/island.tmx", "Objects", 0.10, 0},
      {"sewers", kExamples / "sewers.tmx", kExamples / "sewers.tmx", "", 0.10, 0},
      {"sandbox", kExamples / "sticker-knight/map/sandbox.tmx.gz", scratch / "sticker/sandbox.tmx",
       "game", 0.10, 0},
      {"sandbox2", kExamples / "sticker-knight/map/sandbox2.tmx.gz",
       scratch / "sticker/sandbox2.tmx", "game", 0.10, 0},
      {"isometric", kExamples / "isometric_grass_and_water.tmx",
       kExamples / "isometric_grass_and_water.tmx", "", 0.10, 0},
      // Staggered along y, and along x with hexagons' flat sides and tiles turned by 60 and 120
      // degrees. Their tiles stand taller than their rows and overlap; the tiles of one layer
      // share a z and draw in the order they were made, the editor's, so a later row stays on
      // top. The 60-degree map's tiles turned on their sides still differ at a few edges (nine
      // blocks, at most 15 % off).
      {"hexagonal-mini", kExamples / "hexagonal-mini.tmx", kExamples / "hexagonal-mini.tmx", "",
       0.10, 0},
      {"hexagonal-60", kExamples / "test_hexagonal_tile_60x60x30.tmx",
       kExamples / "test_hexagonal_tile_60x60x30.tmx", "", 0.20, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageC reference;
    ASSERT_TRUE(Rasterize(c.rasterizerMap, scratch / (std::string(c.name) + "_reference.png"),
                          c.hide, reference));
    const ImageC frame = DrawMap(c.engineMap, c.hide, reference.width, reference.height);
    if (const char* keep = std::getenv("VORPANE_TILED_FRAMES"))
      WritePng(fs::path(keep) / (std::string(c.name) + "_reference.png"), reference);
    if (const char* keep = std::getenv("VORPANE_TILED_FRAMES"))
      WritePng(fs::path(keep) / (std::string(c.name) + ".png"), frame);
    const DifferenceC d = Compare(frame, reference);
    std::printf(
        "%s: %d x %d, mean difference %.2f %%, worst 8 x 8 block %.2f %% at (%d, %d), %d of %d "
        "blocks over 10 %%\n",
        c.name, reference.width, reference.height, d.mean * 100, d.worstBlock * 100, d.worstX,
        d.worstY, d.blocksOver10, d.blocks);
    EXPECT_LT(d.mean, 0.02);
    EXPECT_LT(d.worstBlock, c.worstBlock);
    EXPECT_LE(d.blocksOver10, c.blocksOver10);
    EXPECT_EQ(Run(first_, "for handle = 1, 100 do VpUnloadTiledMap(handle) end"), "");
    TakeConsole();
  }
}

// Tiles twice as wide as the grid overlap their right-hand neighbours; which one shows where two
// overlap is the map's render order. Both pictures come from one image, so only the order in which
// the tiles were made decides between them.
TEST_F(TiledRenderTest, OverlappingTilesFollowTheMapsRenderOrder) {
  VP_REQUIRE_DEVICE();
  std::vector<uint32_t> pixels(64 * 32, 0xFF0000FF);
  for (int row = 0; row < 32; ++row)
    for (int column = 32; column < 64; ++column) pixels[row * 64 + column] = 0x00FF00FF;
  // Two tiles of 32 x 32 make one 64 x 32 picture of red then green, and a second one of green.
  const std::string image = vptest::WriteImage("tiled_order.png", 64, 32, pixels);
  const fs::path scratch = vptest::RenderWorld().scratch;
  for (const char* order : {"right-down", "left-down", "right-up", "left-up"}) {
    SCOPED_TRACE(order);
    const fs::path map = scratch / (std::string("tiled_order_") + order + ".tmx");
    std::ofstream(map) << R"(<map orientation="orthogonal" renderorder=")" << order
                       << R"(" width="4" height="2" tilewidth="32" tileheight="32">
 <tileset firstgid="1" name="wide" tilewidth="64" tileheight="32" tilecount="1" columns="1">
  <image source=")" << image
                       << R"(" width="64" height="32"/></tileset>
 <layer name="tiles" width="4" height="2"><data encoding="csv">1,1,1,0,1,1,1,0</data></layer>
</map>)";
    ImageC reference;
    ASSERT_TRUE(Rasterize(map, scratch / "tiled_order_reference.png", "", reference));
    const ImageC frame = DrawMap(map, "", reference.width, reference.height);
    const DifferenceC d = Compare(frame, reference);
    EXPECT_EQ(d.blocksOver10, 0) << "worst block at " << d.worstX << ", " << d.worstY;
    EXPECT_EQ(Run(first_, "for handle = 1, 100 do VpUnloadTiledMap(handle) end"), "");
    TakeConsole();
  }
}

// Overlapping pictures of one layer stack in the editor's order however far the camera stands.
// Sprites are ordered by texture before anything else, and a layer's pictures stand only
// 0.00025 apart in z, which the depth buffer no longer tells apart a few hundred units off:
// there two overlapping pictures of two images stacked by which texture came first. Three of
// the sandbox castle's pieces: the editor draws 157 (upright), then 151, then 159 (upright, over
// 151), and the first image used (157's) came first, so 159 fell under 151. And a tile layer of
// two tilesets whose tiles reach over their right-hand neighbours: the later tile is on top.
TEST_F(TiledRenderTest, OverlappingPicturesOfALayerStackInTheEditorsOrderAtEveryDistance) {
  VP_REQUIRE_DEVICE();
  const fs::path scratch = vptest::RenderWorld().scratch;
  GunzipFolder(kExamples / "sticker-knight/map", scratch / "sticker");
  std::ofstream(scratch / "sticker/three.tmx")
      << R"(<map orientation="orthogonal" width="79" height="45" tilewidth="32" tileheight="32">
 <tileset firstgid="1" source="objs.tsx"/>
 <objectgroup name="castle">
  <object id="151" gid="33" x="1888" y="383" width="256" height="96"/>
  <object id="157" gid="29" x="1920" y="223" width="192" height="64" rotation="90"/>
  <object id="159" gid="29" x="1952" y="415" width="192" height="64" rotation="-90"/>
 </objectgroup>
</map>)";
  std::vector<uint32_t> red(64 * 32, 0xFF0000FF), blue(64 * 32, 0x0000FFFF);
  for (int row = 0; row < 32; ++row) {
    for (int column = 32; column < 64; ++column) {
      red[row * 64 + column] = 0x00FF00FF;
      blue[row * 64 + column] = 0xFFFF00FF;
    }
  }
  const std::string redGreen = vptest::WriteImage("tiled_red_green.png", 64, 32, red);
  const std::string blueYellow = vptest::WriteImage("tiled_blue_yellow.png", 64, 32, blue);
  std::ofstream(scratch / "two_tilesets.tmx")
      << R"(<map orientation="orthogonal" width="4" height="2" tilewidth="32" tileheight="32">
 <tileset firstgid="1" name="a" tilewidth="64" tileheight="32" tilecount="1" columns="1"><image source=")"
      << redGreen << R"(" width="64" height="32"/></tileset>
 <tileset firstgid="2" name="b" tilewidth="64" tileheight="32" tilecount="1" columns="1"><image source=")"
      << blueYellow << R"(" width="64" height="32"/></tileset>
 <layer name="tiles" width="4" height="2"><data encoding="csv">1,2,1,0,2,1,2,0</data></layer>
</map>)";
  // The region of each map that holds its pictures, in map pixels.
  const struct {
    const char* name;
    fs::path map;
    int left, top, width, height;
  } cases[] = {{"castle", scratch / "sticker/three.tmx", 1856, 192, 320, 256},
               {"two tilesets", scratch / "two_tilesets.tmx", 0, 0, 128, 64}};
  for (const auto& c : cases) {
    ImageC reference;
    ASSERT_TRUE(Rasterize(c.map, scratch / "stacking_reference.png", "", reference));
    for (const float pixelsPerUnit : {1.0f, 1.0f / 8, 1.0f / 64}) {
      SCOPED_TRACE(std::string(c.name) + " camera " + std::to_string(32 / pixelsPerUnit) +
                   " units off");
      const ImageC frame = DrawMap(c.map, "", reference.width, reference.height, pixelsPerUnit);
      ImageC shown, wanted;
      for (ImageC* crop : {&shown, &wanted}) {
        const ImageC& from = crop == &shown ? frame : reference;
        crop->width = c.width;
        crop->height = c.height;
        for (int y = c.top; y < c.top + c.height; ++y) {
          const auto row = from.rgb.begin() + (std::ptrdiff_t(y) * from.width + c.left) * 3;
          crop->rgb.insert(crop->rgb.end(), row, row + c.width * 3);
        }
      }
      const DifferenceC d = Compare(shown, wanted);
      EXPECT_EQ(d.blocksOver10, 0)
          << "worst block at " << d.worstX + c.left << ", " << d.worstY + c.top;
      EXPECT_EQ(Run(first_, "for handle = 1, 100 do VpUnloadTiledMap(handle) end"), "");
      TakeConsole();
    }
  }
}

// The map's info gives what its cells cover in units, as the editor's picture of the map covers
// it, on every kind of map: isometric ones a diamond's box, staggered and hexagonal ones their
// shifted rows and columns, infinite ones the chunks their layers hold (here from cell (-16,
// -16), left of and above the map's point). Loaded at 2 map pixels a unit at (10, 20).
TEST_F(TiledRenderTest, TheMapsInfoGivesWhatItsCellsCoverInUnits) {
  const fs::path scratch = vptest::RenderWorld().scratch;
  GunzipFolder(kExamples, scratch / "examples");
  const std::string white =
      vptest::WriteImage("tiled_white8.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
  // Two chunks of 16 x 16 cells, one tile each: at cells (-16, -16) and (16, 0).
  std::string chunks;
  for (const auto& [x, y] : {std::pair{-16, -16}, std::pair{16, 0}}) {
    chunks += "<chunk x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
              "\" width=\"16\" height=\"16\">1" + std::string(255 * 2, ',');
    for (std::size_t at = chunks.size() - 255 * 2; at < chunks.size(); at += 2)
      chunks[at + 1] = '0';
    chunks += "</chunk>";
  }
  const auto infinite = [&](const char* name, const char* orientation) {
    const fs::path map = scratch / name;
    std::ofstream(map)
        << "<map orientation=\"" << orientation
        << R"(" staggeraxis="y" staggerindex="odd" width="30" height="20" tilewidth="8" tileheight="8" infinite="1">
 <tileset firstgid="1" name="w" tilewidth="8" tileheight="8" tilecount="1" columns="1"><image source=")"
        << white << R"(" width="8" height="8"/></tileset>
 <layer name="a" width="30" height="20"><data encoding="csv">)"
        << chunks << R"(</data></layer>
 <objectgroup name="far"><object id="1" x="-500" y="-500" width="10" height="10"/></objectgroup>
</map>)";
    return map;
  };
  const struct {
    const char* name;
    fs::path engineMap, rasterizerMap;
    double left, top;  // the covered rectangle's top-left corner in the world; NAN: not checked
  } cases[] = {
      {"orthogonal", kExamples / "desert.tmx", kExamples / "desert.tmx", 10, 20},
      {"isometric", kExamples / "isometric_grass_and_water.tmx",
       kExamples / "isometric_grass_and_water.tmx", 10, 20},
      {"staggered, infinite", kExamples / "isometric_staggered_grass_and_water.tmx.gz",
       scratch / "examples/isometric_staggered_grass_and_water.tmx", NAN, NAN},
      {"hexagonal, staggered along y", kExamples / "hexagonal-mini.tmx",
       kExamples / "hexagonal-mini.tmx", 10, 20},
      {"hexagonal, staggered along x", kExamples / "test_hexagonal_tile_60x60x30.tmx",
       kExamples / "test_hexagonal_tile_60x60x30.tmx", 10, 20},
      {"orthogonal, infinite", infinite("infinite.tmx", "orthogonal"),
       infinite("infinite.tmx", "orthogonal"), 10 - 16 * 8 / 2, 20 + 16 * 8 / 2},
      {"isometric, infinite", infinite("infinite_iso.tmx", "isometric"),
       infinite("infinite_iso.tmx", "isometric"), NAN, NAN},
      {"staggered, infinite", infinite("infinite_staggered.tmx", "staggered"),
       infinite("infinite_staggered.tmx", "staggered"), NAN, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageC reference;
    ASSERT_TRUE(Rasterize(c.rasterizerMap, scratch / "info_reference.png", "", reference));
    const std::string info =
        Run(first_, "local map = VpLoadTiledMap(" + std::to_string(first_) + ", '" +
                        c.engineMap.string() +
                        "', 10, 20, 2)\n"
                        "local info = VpGetTiledMapInfo(map)\n"
                        "VpUnloadTiledMap(map)\n"
                        "return info.widthInUnits, info.heightInUnits, info.left, info.top");
    double width = 0, height = 0, left = 0, top = 0;
    ASSERT_EQ(std::sscanf(info.c_str(), "%lf %lf %lf %lf", &width, &height, &left, &top), 4)
        << info << TakeConsole();
    EXPECT_EQ(width * 2, reference.width);
    EXPECT_EQ(height * 2, reference.height);
    if (!std::isnan(c.left)) {
      EXPECT_EQ(left, c.left);
      EXPECT_EQ(top, c.top);
    }
  }
  TakeConsole();
}

// Pixels of two pictures that differ by more than half of full scale in any channel.
int PixelsApart(const ImageC& a, const ImageC& b) {
  int apart = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    if (std::fabs(a.rgb[i] - b.rgb[i]) > 0.5f || std::fabs(a.rgb[i + 1] - b.rgb[i + 1]) > 0.5f ||
        std::fabs(a.rgb[i + 2] - b.rgb[i + 2]) > 0.5f)
      ++apart;
  }
  return apart;
}

// The editor puts a tile object at a fraction of a pixel on the nearest whole pixel, halves
// going right and down (the sandbox's hero and diamonds stand at y = 979.5, 947.5 and 860.5);
// drawn at the fraction, an edge on a pixel's centre fell on the pixel above. Turned and
// stretched pictures are placed by their rounded corner too.
TEST_F(TiledRenderTest, TileObjectsAtFractionsOfAPixelStandWhereTheEditorPutsThem) {
  VP_REQUIRE_DEVICE();
  const std::string white =
      vptest::WriteImage("tiled_white8.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
  std::string objects;
  int id = 0;
  const auto object = [&](double x, double y, int size = 8, int rotation = 0) {
    objects += "<object id=\"" + std::to_string(++id) + "\" gid=\"1\" x=\"" + std::to_string(x) +
               "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(size) +
               "\" height=\"" + std::to_string(size) + "\" rotation=\"" + std::to_string(rotation) +
               "\"/>\n";
  };
  const double fractions[] = {0.25, 0.5, 0.75, 1.5, -0.5};
  for (int i = 0; i < 5; ++i) {
    object(2 + i * 12, 10 + fractions[i]);  // a row, each lower by its fraction
    object(2 + i * 12 + fractions[i], 30);  // and a row, each further right
  }
  object(-4.5, 44);           // left of the map's edge, half of it showing
  object(20.5, 40.5, 8, 90);  // turned about its bottom-left corner
  object(40.5, 60.5, 12);     // stretched
  const fs::path map = vptest::RenderWorld().scratch / "tiled_fractions.tmx";
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="8" height="8" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="w" tilewidth="8" tileheight="8" tilecount="1" columns="0">
  <tile id="0"><image source=")"
      << white << R"(" width="8" height="8"/></tile>
 </tileset>
 <objectgroup name="things">
)" << objects
      << R"( </objectgroup>
</map>)";
  ImageC reference;
  ASSERT_TRUE(Rasterize(map, vptest::RenderWorld().scratch / "tiled_fractions.png", "", reference));
  const ImageC frame = DrawMap(map, "", reference.width, reference.height);
  EXPECT_EQ(PixelsApart(frame, reference), 0);
  EXPECT_EQ(Run(first_, "for handle = 1, 100 do VpUnloadTiledMap(handle) end"), "");
  TakeConsole();
}

// The sprite shaders draw no texel whose alpha, times its sprite's opacity, is under 0.1: a layer
// at opacity 0.08 vanishes (the editor shows it faintly), one at 0.12 shows as faintly.
TEST_F(TiledRenderTest, ALayerFainterThanTheAlphaCutIsNotDrawn) {
  VP_REQUIRE_DEVICE();
  const std::string white =
      vptest::WriteImage("tiled_white8.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
  const fs::path map = vptest::RenderWorld().scratch / "tiled_faint.tmx";
  for (const double opacity : {0.08, 0.12}) {
    SCOPED_TRACE(opacity);
    std::ofstream(map)
        << R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="w" tilewidth="8" tileheight="8" tilecount="1" columns="1"><image source=")"
        << white << R"(" width="8" height="8"/></tileset>
 <layer name="faint" width="1" height="1" opacity=")"
        << opacity << R"("><data encoding="csv">1</data></layer>
</map>)";
    ImageC reference;
    ASSERT_TRUE(Rasterize(map, vptest::RenderWorld().scratch / "tiled_faint.png", "", reference));
    const ImageC frame = DrawMap(map, "", reference.width, reference.height);
    // The editor shows the layer at its opacity over the black: the engine at 0.12 only.
    EXPECT_NEAR(reference.rgb[0], opacity, 0.01);
    EXPECT_NEAR(frame.rgb[0], opacity < 0.1 ? 0.0 : opacity, 0.01);
    EXPECT_EQ(Run(first_, "for handle = 1, 100 do VpUnloadTiledMap(handle) end"), "");
    TakeConsole();
  }
}

// The area's camera (45 degrees, pi / 4, from the window's top to its bottom) shows one
// map pixel per screen pixel at the zoom screen height / (2 tan(pi / 8) pixelsPerUnit), standing
// on a corner of a map pixel: a map of one-pixel checks at 16 pixels a unit, in the 64-pixel
// test window, matches the editor's picture pixel for pixel.
TEST_F(TiledRenderTest, TheZoomOfOneMapPixelPerScreenPixel) {
  VP_REQUIRE_DEVICE();
  std::vector<uint32_t> checks(64);
  for (int i = 0; i < 64; ++i) checks[i] = (i % 8 + i / 8) % 2 == 0 ? 0xFFFFFFFF : 0x000000FF;
  const std::string image = vptest::WriteImage("tiled_checks.png", 8, 8, checks);
  std::string cells = "1";
  for (int cell = 1; cell < 64; ++cell) cells += ",1";
  const fs::path map = vptest::RenderWorld().scratch / "tiled_checks.tmx";
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="8" height="8" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="c" tilewidth="8" tileheight="8" tilecount="1" columns="1"><image source=")"
      << image << R"(" width="8" height="8"/></tileset>
 <layer name="checks" width="8" height="8"><data encoding="csv">)"
      << cells << R"(</data></layer>
</map>)";
  ImageC reference;
  ASSERT_TRUE(Rasterize(map, vptest::RenderWorld().scratch / "tiled_checks.png", "", reference));
  ASSERT_EQ(reference.width, int(vptest::kScreen));
  // 64 x 64 map pixels at 16 a unit from (0, 0): 4 x 4 units, the camera on their middle.
  const std::string env = std::to_string(first_);
  ASSERT_EQ(Run(first_, "local map = VpLoadTiledMap(" + env + ", '" + map.string() +
                            "', 0, 0, 16)\n"
                            "CppSetCameraPosition(" +
                            env +
                            ", 2, -2)\n"
                            "CppSetCameraZoomOut(" +
                            env + ", " + std::to_string(vptest::kScreen) +
                            " / (2 * math.tan(math.pi / 8) * 16))\n"
                            "return map ~= nil"),
            "true\n");
  AreaC& area = Area(first_);
  vptest::AreaSheetsViewC view(area);
  view.ambient[0] = view.ambient[1] = view.ambient[2] = view.ambient[3] = 1.0f;
  view.post.godRaysEnabled = false;
  // The area's camera as a frame of the game draws it, in the square test window.
  view.camera = area.GetCamera();
  view.camera.SetNearFar(1.0f, 100000.0f);
  view.camera.SetAspect(1.0f);
  view.camera.UpdateView();
  view.camera.UpdatePerspectiveProjection();
  const vptest::ReadBackC read = vptest::DrawAreaFrame(area, view);
  ImageC frame = reference;
  for (int row = 0; row < reference.height; ++row) {
    for (int column = 0; column < reference.width; ++column) {
      const vptest::Rgba c = read.At(column, row);
      float* out = &frame.rgb[(std::size_t(row) * frame.width + column) * 3];
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
    }
  }
  EXPECT_EQ(PixelsApart(frame, reference), 0);
  // Exactly: a thousand map pixels across are a thousand screen pixels (at a zoom of 0.83 x
  // instead of 2 tan(pi / 8) they were 1002).
  EXPECT_NEAR(std::stod(Run(first_, "local a = CppCameraWorldToScreenCoordinate(" + env +
                                        ", 0, -2)\n"
                                        "local b = CppCameraWorldToScreenCoordinate(" +
                                        env +
                                        ", 1000 / 16, -2)\n"
                                        "return b - a")),
              1000.0, 0.01);
  view.drawList.clear();
  EXPECT_EQ(Run(first_, "for handle = 1, 100 do VpUnloadTiledMap(handle) end"), "");
  TakeConsole();
}

float Brightness(const vptest::Rgba& c) { return (c.r + c.g + c.b) / 3.0f; }

// A map and a light made with their defaults meet: the light lights the map's tiles (a map once
// stood at depth 74, past a light's reach, and stayed black under it). And a sprite made with its
// defaults after the map is drawn in front of every layer of it (the map's later layers once
// stood nearer than z 0 and hid it).
TEST_F(TiledRenderTest, DefaultsLightTheMapAndPutTheGamesSpritesInFront) {
  VP_REQUIRE_DEVICE();
  const std::string white =
      vptest::WriteImage("tiled_white8.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
  const std::string red =
      vptest::WriteImage("tiled_red4.png", 4, 4, std::vector<uint32_t>(16, 0xFF0000FF));
  std::string cells = "1";
  for (int cell = 1; cell < 64; ++cell) cells += ",1";
  const fs::path map = vptest::RenderWorld().scratch / "tiled_defaults.tmx";
  std::ofstream(map)
      << R"(<map orientation="orthogonal" width="8" height="8" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="w" tilewidth="8" tileheight="8" tilecount="1" columns="1"><image source=")"
      << white << R"(" width="8" height="8"/></tileset>
 <layer name="floor" width="8" height="8"><data encoding="csv">)"
      << cells << R"(</data></layer>
 <layer name="top" width="8" height="8"><data encoding="csv">)"
      << cells << R"(</data></layer>
</map>)";
  // The map over the whole view, one map pixel a unit; a light at the centre; the game's red
  // sprite left of it.
  ASSERT_EQ(
      Run(first_, "local env = " + std::to_string(first_) +
                      "\n"
                      "local map, mapAct = VpLoadTiledMap(env, '" +
                      map.string() +
                      "', -32, 32, 1)\n"
                      "local act = CppCreateActor(env, '')\n"
                      "local lamp, hero = CppCreateObject(env, act), CppCreateObject(env, act)\n"
                      "CppCreateLightZorvel(env, act, lamp, 0, 0, 0)\n"
                      "CppSetLightPosition(env, act, lamp, 0, 0)\n"
                      "CppSetLightRange(env, act, lamp, 40)\n"
                      "CppSetLightColor(env, act, lamp, 1, 1, 1)\n"
                      "CppCreateSpriteZorvel(env, act, hero)\n"
                      "local clip = CppCreateClipHandleFromSegmentedImage(env, act, '" +
                      red +
                      "', 4, 4, 1, 1, 0.5, 0.5, 1)\n"
                      "CppSetSpriteClip(env, act, hero, clip)\n"
                      "CppSetUnitResolutionSprite(env, act, hero, 1, 1)\n"
                      "CppSetSpriteScale(env, act, hero, 8, 8)\n"
                      "CppSetSpritePosition(env, act, hero, -12, 0)\n"
                      "return map ~= nil"),
      "true\n");
  AreaC& area = Area(first_);
  vptest::AreaSheetsViewC view(area);
  view.camera = vptest::PlaneCamera();
  view.post.godRaysEnabled = false;
  const vptest::ReadBackC frame = vptest::DrawAreaFrame(area, view);
  EXPECT_EQ(view.lights.size(), 1u);
  const vptest::Rgba tile = frame.At(vptest::Column(6), vptest::Row(6));
  EXPECT_GT(Brightness(tile), 0.3f) << "a tile by the light is lit";
  EXPECT_GT(Brightness(tile), Brightness(frame.At(vptest::Column(-30), vptest::Row(30))))
      << "and more than one at the light's edge";
  const vptest::Rgba hero = frame.At(vptest::Column(-12), vptest::Row(0));
  EXPECT_GT(hero.r, 0.2f);
  EXPECT_LT(hero.g, hero.r * 0.3f) << "the game's red sprite shows over the white tiles";
  view.lights.clear();
  view.drawList.clear();
}

}  // namespace
