// Sprites drawn into the scene G-buffer through both paths: the one-by-one pass and the
// instanced batches. Expectations are read back from the planes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/frame_counter.h"
#include "scene/sprite_batch.h"
#include "scene/sprite_gbuffer.h"
#include "tests/support/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

using vptest::Column;
using vptest::Near;
using vptest::ReadBackC;
using vptest::Rgba;
using vptest::Row;

constexpr float kPi = 3.14159265f;
const Rgba kClear{0, 0, 0, 0};
// The test image's quadrants times the tone (1, 0.5, 0.25, 1).
const Rgba kRed{1, 0, 0, 1}, kGreen{0, 0.5f, 0, 1}, kBlue{0, 0, 0.25f, 1},
    kWhite{1, 0.5f, 0.25f, 1};

// A pair of techniques that draw the same sprites, one by one and 16 at a time.
struct PathC {
  const char* oneByOne;
  const char* instanced;
  bool custom;
};

class SpriteRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VP_REQUIRE_DEVICE();
    // 4 x 4 pixels: top-left red, top-right green, bottom-left blue, bottom-right white.
    static const std::string image =
        vptest::WriteImage("quadrants.png", 4, 4,
                           {0xFF0000FF, 0xFF0000FF, 0x00FF00FF, 0x00FF00FF, 0xFF0000FF, 0xFF0000FF,
                            0x00FF00FF, 0x00FF00FF, 0x0000FFFF, 0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                            0x0000FFFF, 0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    sheet_ = sheets_.GetOrLoadSheetFromImage(image, 0.5f, 0.5f, 16.0f);
    sheets_.LoadBlankNormalSheet();
    sheets_.LoadTextures(*gTextureDatabase);
    ClearPlanes();
  }
  void TearDown() override {
    sheet_ = HandleC<SpriteSheetC>();
    sheets_.Release();
  }

  static RenderResourcesC& R() { return GetRenderResources(); }
  static DX10GraphicsDevC& Device() { return *vptest::RenderWorld().device; }

  static void ClearPlanes() {
    Device().ClearTargets({R().sceneColorTarget, R().sceneDepthTarget, R().scenePositionTarget}, 0,
                          0, 0, 0);
    Device().ClearDepthTarget(R().sceneDepthStencil, 3, 1.0f, 0);
  }

  // A sprite of 16 x 16 world units (4 x 4 image pixels at one pixel per unit, scale 4) at
  // (x, y), toned (1, 0.5, 0.25, 1).
  SpriteC MakeSprite(uint32_t id, float x = 0, float y = 0) {
    SpriteC sprite(id);
    sprite.SetClip(sheet_->GetClip("default"));
    sprite.SetUnitResolution(1, 1);
    sprite.SetScale(4, 4);
    sprite.SetPosition(x, y);
    sprite.SetColor(1, 0.5f, 0.25f, 1);
    return sprite;
  }

  // Custom corners on the unrotated quad the sprite would draw (top-left, top-right,
  // bottom-right, bottom-left).
  static void MakeCustom(SpriteC& sprite) {
    const Vector2 p = sprite.GetPosition();
    const Vector2 half{sprite.GetScaledFrameSize().x / 2, sprite.GetScaledFrameSize().y / 2};
    sprite.SetCustomCorners({{p.x - half.x, p.y + half.y},
                             {p.x + half.x, p.y + half.y},
                             {p.x + half.x, p.y - half.y},
                             {p.x - half.x, p.y - half.y}});
  }

  static SpriteDrawEntryC Entry(SpriteC& sprite, bool instanced, bool inWindow = true) {
    SpriteDrawEntryC entry;
    entry.sprite = RefC<SpriteC>(&sprite);
    entry.instanced = instanced;
    entry.inDepthWindow = inWindow;
    entry.pass = sprite.GetPass();
    entry.depth = sprite.GetDepth();
    entry.textureId = sprite.GetTextureId();
    entry.stencilLayers = sprite.GetStencilLayers();
    return entry;
  }

  static void BindScene() {
    Device().SetTargets({R().sceneColorTarget, R().sceneDepthTarget, R().scenePositionTarget},
                        R().sceneDepthStencil);
    Device().SetDepthStencilState(R().depthWriteState, 0);
  }

  int DrawOneByOne(const SpriteDrawListC& list, const char* program = "Default5",
                   const char* custom = "Custom", int32_t pass = 0,
                   const RefC<StencilLayerDatabaseC>& stencil = {}, unsigned ref = 0) {
    SpriteGroupDrawC group;
    group.program = R().GetProgram(program);
    group.customProgram = R().GetProgram(custom);
    group.passKey = pass;
    group.stencilDatabase = stencil;
    group.stencilRef = ref;
    return RenderSpritesGBuffer(Device(), list, sheets_, camera_, group);
  }

  int DrawInstanced(const SpriteDrawListC& list, const char* program = "DefaultInstance",
                    const char* custom = "CustomInstance", int32_t pass = 0,
                    const RefC<StencilLayerDatabaseC>& stencil = {}, unsigned ref = 0) {
    return RenderInstancedSprites(camera_, list, sheets_, R().GetProgram(program),
                                  R().GetProgram(custom), pass, stencil, ref);
  }

  // Draws the sprites with the path's one-by-one technique (instanced false) or its instanced one.
  int Draw(const PathC& path, bool instanced, std::vector<SpriteC*> sprites) {
    SpriteDrawListC list;
    for (SpriteC* sprite : sprites) {
      if (path.custom) MakeCustom(*sprite);
      list.push_back(Entry(*sprite, instanced));
    }
    BindScene();
    const char* custom = path.custom ? (instanced ? path.instanced : path.oneByOne) : "Custom";
    return instanced ? DrawInstanced(list, path.instanced, custom)
                     : DrawOneByOne(list, path.oneByOne, custom);
  }

  SpriteSheetDatabaseC sheets_;
  HandleC<SpriteSheetC> sheet_;
  CameraC camera_ = vptest::PixelCamera();
};

// ---- Both paths of every technique pair

const PathC kPairs[] = {
    {"Default5", "DefaultInstance", false},
    {"WaterDefault", "WaterInstance", false},
    {"Custom", "CustomInstance", true},
    {"CustomWater", "WaterCustomInstance", true},
};

TEST_F(SpriteRenderTest, EachPathWritesColourDepthKeyAndPosition) {
  for (const PathC& path : kPairs) {
    for (bool instanced : {false, true}) {
      SCOPED_TRACE(std::string(instanced ? path.instanced : path.oneByOne));
      ClearPlanes();
      SpriteC sprite = MakeSprite(7, -8, 4);  // covers x -16..0, y -4..12
      sprite.SetDepth(12);
      sprite.SetZ(2);
      EXPECT_EQ(Draw(path, instanced, {&sprite}), 1);

      ReadBackC colour(R().sceneColorTarget), depth(R().sceneDepthTarget),
          position(R().scenePositionTarget);
      EXPECT_TRUE(Near(colour.At(Column(-12), Row(8)), kRed));
      EXPECT_TRUE(Near(colour.At(Column(-4), Row(8)), kGreen));
      EXPECT_TRUE(Near(colour.At(Column(-12), Row(0)), kBlue));
      EXPECT_TRUE(Near(colour.At(Column(-4), Row(0)), kWhite));
      for (auto [x, y] : {std::pair{-17.0f, 4.0f}, {1.0f, 4.0f}, {-8.0f, 13.0f}, {-8.0f, -5.0f}})
        EXPECT_TRUE(Near(colour.At(Column(x), Row(y)), kClear)) << x << ", " << y;
      EXPECT_TRUE(Near(colour.At(Column(-15.5f), Row(11.5f)), kRed)) << "corner pixel";

      // Depth key, the blank normal map's flat normal, full coverage.
      EXPECT_TRUE(Near(depth.At(Column(-4), Row(0)), {12, 0, 0, 1}));
      EXPECT_TRUE(Near(depth.At(Column(1), Row(0)), kClear));
      // Pixel (20, 24) has its centre at (-11.5, 7.5); custom corners lie on z = 0.
      const float z = path.custom ? 0.0f : 2.0f;
      EXPECT_TRUE(Near(position.At(20, 24), {-11.5f, 7.5f, z, 1}, 0.01f));
    }
  }
}

TEST_F(SpriteRenderTest, AdditivePairAddsOntoTheTarget) {
  for (bool instanced : {false, true}) {
    SCOPED_TRACE(instanced ? "AdditiveInstance" : "AdditivePass");
    Device().ClearTarget(R().frameTarget, 0.25f, 0.25f, 0.25f, 1);
    Device().SetTarget(R().frameTarget, R().sceneDepthStencil);
    Device().SetDepthStencilState(R().depthReadState, 0);
    SpriteC sprite = MakeSprite(3);
    sprite.SetPass(kSpritePassAdditive);
    SpriteDrawListC list = {Entry(sprite, instanced)};
    const int draws = instanced ? DrawInstanced(list, "AdditiveInstance", "WaterCustomInstance", 3)
                                : DrawOneByOne(list, "AdditivePass", "CustomEffect", 3);
    EXPECT_EQ(draws, 1);
    ReadBackC frame(R().frameTarget);
    // The frame holds half floats: nothing clamps the sum.
    EXPECT_TRUE(Near(frame.At(Column(4), Row(-4)), {1.25f, 0.75f, 0.5f, 2}));   // white + grey
    EXPECT_TRUE(Near(frame.At(Column(-4), Row(4)), {1.25f, 0.25f, 0.25f, 2}));  // red + grey
  }
}

// ---- Placement: scale, rotation, pivot and flips move the right corners

struct PlacementCaseC {
  const char* name;
  float scaleX, scaleY, rotation, pivotX, pivotY;
  bool flipX;
  // Where each quadrant's colour lands, and a point the sprite must not cover.
  Vector2 red, green, blue, white, outside;
};

const PlacementCaseC kPlacements[] = {
    {"scale", 4, 2, 0, 0, 0, false, {-4, 2}, {4, 2}, {-4, -2}, {4, -2}, {0, 6}},
    // 90 degrees counter-clockwise: the top-left corner goes to the bottom left.
    {"rotation", 4, 2, kPi / 2, 0, 0, false, {-2, -4}, {-2, 4}, {2, -4}, {2, 4}, {6, 0}},
    {"pivot", 4, 4, 0, 0.5f, 0, false, {4, 4}, {12, 4}, {4, -4}, {12, -4}, {-4, 0}},
    // y runs up, as in the world: the picture rises, its pivot lower in the image.
    {"pivot y", 4, 4, 0, 0, 0.5f, false, {-4, 12}, {4, 12}, {-4, 4}, {4, 4}, {0, -4}},
    // The pivot shifts first, then the quad turns about the position.
    {"pivot and half turn",
     4,
     4,
     kPi,
     0.5f,
     0,
     false,
     {-4, -4},
     {-12, -4},
     {-4, 4},
     {-12, 4},
     {4, 0}},
    {"horizontal flip", 4, 4, 0, 0, 0, true, {4, 4}, {-4, 4}, {4, -4}, {-4, -4}, {9, 0}},
};

TEST_F(SpriteRenderTest, ScaleRotationPivotAndFlipPlaceTheCorners) {
  for (const PlacementCaseC& c : kPlacements) {
    for (bool instanced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (instanced ? " instanced" : " one by one"));
      ClearPlanes();
      SpriteC sprite = MakeSprite(1);
      sprite.SetScale(c.scaleX, c.scaleY);
      sprite.SetRotation(c.rotation);
      sprite.SetPivotOffset(c.pivotX, c.pivotY);
      sprite.SetHorizontalFlip(c.flipX);
      Draw(kPairs[0], instanced, {&sprite});
      ReadBackC colour(R().sceneColorTarget);
      EXPECT_TRUE(Near(colour.At(Column(c.red.x), Row(c.red.y)), kRed)) << "red";
      EXPECT_TRUE(Near(colour.At(Column(c.green.x), Row(c.green.y)), kGreen)) << "green";
      EXPECT_TRUE(Near(colour.At(Column(c.blue.x), Row(c.blue.y)), kBlue)) << "blue";
      EXPECT_TRUE(Near(colour.At(Column(c.white.x), Row(c.white.y)), kWhite)) << "white";
      EXPECT_TRUE(Near(colour.At(Column(c.outside.x), Row(c.outside.y)), kClear)) << "outside";
    }
  }
}

// ---- Stencil layers

TEST_F(SpriteRenderTest, MaskKeyWritesOnlyStencilAndLayeredSpritesRespectIt) {
  for (bool instanced : {false, true}) {
    SCOPED_TRACE(instanced ? "instanced" : "one by one");
    ClearPlanes();
    // The mask covers x -16..0; its layer is 1 (bit value 2).
    SpriteC mask = MakeSprite(1, -8, 0);
    mask.SetPass(kSpritePassMask);
    mask.EnableStencilLayer(1);
    Device().SetTargets({}, R().sceneDepthStencil);
    SpriteDrawListC masks = {Entry(mask, instanced)};
    EXPECT_EQ(instanced
                  ? DrawInstanced(masks, "DefaultInstance", "CustomInstance", 5,
                                  R().writeStencilDatabase, 255)
                  : DrawOneByOne(masks, "Default5", "Custom", 5, R().writeStencilDatabase, 255),
              1);
    ReadBackC stencil(R().sceneDepthStencil);
    EXPECT_EQ(stencil.Stencil(Column(-8), Row(0)), 0x02);
    EXPECT_EQ(stencil.Stencil(Column(8), Row(0)), 0x00);
    EXPECT_FLOAT_EQ(stencil.Depth(Column(-8), Row(0)), 1.0f) << "depth untouched";
    EXPECT_TRUE(Near(ReadBackC(R().sceneColorTarget).At(Column(-8), Row(0)), kClear));

    // Main sprites across the mask: one on layer 1 is kept out of it, one on no layer is not.
    SpriteC layered = MakeSprite(2, 0, 8);  // x -8..8, y 0..16
    layered.EnableStencilLayer(1);
    SpriteC plain = MakeSprite(3, 0, -8);
    BindScene();
    SpriteDrawListC mains = {Entry(layered, instanced), Entry(plain, instanced)};
    if (instanced) {
      EXPECT_EQ(DrawInstanced(mains, "DefaultInstance", "CustomInstance", 0,
                              R().depthWriteStencilDatabase, 0),
                2);
    } else {
      EXPECT_EQ(DrawOneByOne(mains, "Default5", "Custom", 0, R().depthWriteStencilDatabase, 0), 2);
    }
    ReadBackC colour(R().sceneColorTarget);
    EXPECT_TRUE(Near(colour.At(Column(-4), Row(4)), kClear)) << "layered sprite over the mask";
    EXPECT_TRUE(Near(colour.At(Column(4), Row(4)), kWhite)) << "layered sprite beside it";
    EXPECT_TRUE(Near(colour.At(Column(-4), Row(-4)), kRed)) << "plain sprite over the mask";
  }
}

// ---- Batching

struct BatchCaseC {
  const char* name;
  int sprites;
  int otherLayerAt;   // index of a sprite on stencil layer 1, -1 for none
  int otherPassFrom;  // sprites from here on have pass key 3, -1 for none
  int deepAt;         // index of a sprite with depth 75, -1 for none
  int draws;
};

const BatchCaseC kBatches[] = {
    {"16 fill one batch", 16, -1, -1, -1, 1},
    {"17 take two", 17, -1, -1, -1, 2},
    {"a stencil change splits the run", 17, 4, -1, -1, 3},
    {"other pass keys are left out", 20, -1, 8, -1, 1},
    {"depth 75 is never instanced", 5, -1, -1, 2, 1},
    {"nothing to draw", 0, -1, -1, -1, 0},
};

TEST_F(SpriteRenderTest, InstancedBatchesHoldSixteenEqualSprites) {
  for (const BatchCaseC& c : kBatches) {
    SCOPED_TRACE(c.name);
    ClearPlanes();
    std::vector<SpriteC> sprites;
    sprites.reserve(c.sprites);
    for (int i = 0; i < c.sprites; ++i) {
      // One-pixel sprites along row 10, every other column.
      SpriteC sprite = MakeSprite(100 + i, -31.5f + 2 * i, 21.5f);
      sprite.SetScale(0.25f, 0.25f);
      if (i == c.otherLayerAt) sprite.EnableStencilLayer(1);
      if (c.otherPassFrom >= 0 && i >= c.otherPassFrom) sprite.SetPass(kSpritePassAdditive);
      if (i == c.deepAt) sprite.SetDepth(75);
      sprites.push_back(sprite);
    }
    SpriteDrawListC list;
    for (SpriteC& sprite : sprites) list.push_back(Entry(sprite, true));
    BindScene();
    const unsigned before = GetFrameCounter();
    EXPECT_EQ(DrawInstanced(list, "DefaultInstance", "CustomInstance", 0,
                            R().depthWriteStencilDatabase, 0),
              c.draws);
    EXPECT_EQ(GetFrameCounter() - before, unsigned(c.draws));
    ReadBackC colour(R().sceneColorTarget);
    for (int i = 0; i < c.sprites; ++i) {
      const bool drawn = sprites[i].GetPass() == 0 && i != c.deepAt;
      EXPECT_EQ(colour.At(2 * i, 10).a > 0.5f, drawn) << "sprite " << i;
    }
  }
}

TEST_F(SpriteRenderTest, OneByOneSkipsInstancedEntriesAndCountsEachSprite) {
  SpriteC a = MakeSprite(1, -8, 0), b = MakeSprite(2, 8, 0), c = MakeSprite(3, 0, -20);
  SpriteDrawListC list = {Entry(a, false), Entry(b, true), Entry(c, false)};
  BindScene();
  EXPECT_EQ(DrawOneByOne(list), 2);
  ReadBackC colour(R().sceneColorTarget);
  EXPECT_GT(colour.At(Column(-8), Row(0)).a, 0.5f);
  EXPECT_TRUE(Near(colour.At(Column(8), Row(0)), kClear));
  EXPECT_GT(colour.At(Column(0), Row(-20)).a, 0.5f);
}

// ---- Fading and the one-by-one path's own rules

TEST_F(SpriteRenderTest, SpritesOutsideTheDepthWindowFade) {
  // 0.3 one by one, 0.2 instanced; the plane holds colour times alpha over a clear plane.
  for (auto [instanced, fade] : {std::pair{false, 0.3f}, {true, 0.2f}}) {
    SCOPED_TRACE(instanced ? "instanced" : "one by one");
    ClearPlanes();
    SpriteC sprite = MakeSprite(1);
    SpriteDrawListC list = {Entry(sprite, instanced, false)};
    BindScene();
    instanced ? DrawInstanced(list) : DrawOneByOne(list);
    EXPECT_TRUE(Near(ReadBackC(R().sceneColorTarget).At(Column(4), Row(-4)),
                     {fade, 0.5f * fade, 0.25f * fade, fade}));
  }
}

struct PackCaseC {
  const char* name;
  std::string technique;
  std::map<std::string, float> scalars;
  float opacity;
  int draws;
  std::string report;  // a line the pass must print
};

TEST_F(SpriteRenderTest, ShaderPacksAndOpacityDecideWhatIsDrawn) {
  const PackCaseC cases[] = {
      {"no pack", "", {}, 1, 1, ""},
      {"opacity 0 is skipped", "", {}, 0, 0, ""},
      {"pack without technique keeps the program", "", {{"offsetRefrac", 0.5f}}, 1, 1, ""},
      {"unknown scalar is reported, the sprite drawn",
       "",
       {{"nope", 1}},
       1,
       1,
       "ERROR: cannot find shader scalar constant: nope\n"},
      {"unknown technique is reported, not drawn",
       "Nope",
       {},
       1,
       0,
       "ERROR: cannot get technique Nope/pass 0\n"},
      {"pack technique is used", "WaterDefault", {}, 1, 1, ""},
  };
  for (const PackCaseC& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteC sprite = MakeSprite(1);
    sprite.SetOpacity(c.opacity);
    if (c.name != std::string("no pack")) {
      sprite.GetShaderPack().technique = c.technique;
      sprite.GetShaderPack().parameters = c.scalars;
    }
    SpriteDrawListC list = {Entry(sprite, false)};
    BindScene();
    vptest::StdoutCapture out;
    EXPECT_EQ(DrawOneByOne(list), c.draws);
    if (!c.report.empty()) {
      EXPECT_NE(out.Text().find(c.report), std::string::npos) << out.Text();
    }
    sprite.Release();
  }
}

TEST_F(SpriteRenderTest, OneByOneRestoresTheCallersDepthStencilState) {
  SpriteC sprite = MakeSprite(1);
  sprite.EnableStencilLayer(3);
  SpriteDrawListC list = {Entry(sprite, false)};
  BindScene();
  Device().SetDepthStencilState(R().stencilKeepState, 1);
  EXPECT_EQ(DrawOneByOne(list, "Default5", "Custom", 0, R().depthWriteStencilDatabase, 0), 1);
  gpu::DepthStencilState* state = nullptr;
  unsigned ref = 0;
  GetDx10Device()->GetDepthStencilState(&state, &ref);
  EXPECT_EQ(state, R().stencilKeepState->GetApiState());
  EXPECT_EQ(ref, 1u);
  if (state != nullptr) state->Release();
}

// ---- Sprites without a normal map skip reading the blank one

// Every plane of the scene read back word for word, the normal plane in a 32-bit float target
// so that a last-bit difference in the normal shows.
std::vector<uint32_t> PlaneWords(const std::vector<RefC<PixelBufferC>>& planes, unsigned width,
                                 unsigned height) {
  std::vector<uint32_t> words;
  for (const RefC<PixelBufferC>& plane : planes) {
    ReadBackC back(plane);
    for (unsigned row = 0; row < height; ++row)
      for (unsigned column = 0; column < width; ++column) {
        const Rgba c = back.At(int(column), int(row));
        uint32_t w[4];
        std::memcpy(w, &c, sizeof w);
        words.insert(words.end(), w, w + 4);
      }
  }
  return words;
}

TEST_F(SpriteRenderTest, FlatProgramWritesTheSamePlanesAsTheBlankNormalMap) {
  ASSERT_FALSE(R().GetProgram("DefaultInstanceFlat").IsNull());
  // A sheet with a normal map of its own: each texel tilts differently.
  static const std::string mapped = [] {
    vptest::WriteImage("tiltedNormal.png", 2, 2, {0x4080FFFF, 0xC0A0E0FF, 0x20F0C0FF, 0x9010FFFF});
    return vptest::WriteImage("tilted.png", 2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF});
  }();
  HandleC<SpriteSheetC> mappedSheet = sheets_.GetOrLoadSheetFromImage(mapped, 0.5f, 0.5f, 16.0f);
  sheets_.LoadTextures(*gTextureDatabase);
  ASSERT_TRUE(mappedSheet.IsValid() && mappedSheet->HasNormalMap());

  // Turned and mirrored, so the normal goes through each step of its math; the one with a map
  // sits between blank ones, so the batch changes program twice.
  struct Case {
    float angle;
    bool flipX, flipY, mapped;
  };
  const Case cases[] = {{0, false, false, false},      {0.3f, true, false, false},
                        {kPi / 4, false, true, false}, {2.0f, false, false, true},
                        {-1.1f, true, true, false},    {kPi, false, false, false},
                        {0.001f, false, false, false}, {2.9f, true, false, false},
                        {-2.4f, false, true, false},   {5.5f, true, true, false}};
  std::vector<SpriteC> sprites;
  sprites.reserve(std::size(cases));
  for (const Case& c : cases) {
    const float x = -36.0f + 14.0f * float(sprites.size());
    SpriteC& sprite = sprites.emplace_back(MakeSprite(uint32_t(40 + sprites.size()), x, 0));
    if (c.mapped) sprite.SetClip(mappedSheet->GetClip("default"));
    sprite.SetRotation(c.angle);
    sprite.SetHorizontalFlip(c.flipX);
    sprite.SetVerticalFlip(c.flipY);
  }
  SpriteDrawListC list;
  for (SpriteC& sprite : sprites) list.push_back(Entry(sprite, true));

  const std::vector<RefC<PixelBufferC>> planes = {R().sceneColorTarget, R().scenePositionTarget,
                                                  R().sceneDepthTarget};
  const auto draw = [&](bool flat) {
    Device().ClearTargets(planes, 0, 0, 0, 0);
    Device().ClearDepthTarget(R().sceneDepthStencil, 3, 1.0f, 0);
    Device().SetTargets(planes, R().sceneDepthStencil);
    Device().SetDepthStencilState(R().depthWriteState, 0);
    const int draws = RenderInstancedSprites(
        camera_, list, sheets_, R().GetProgram("DefaultInstance"), R().GetProgram("CustomInstance"),
        0, {}, 0, flat ? R().GetProgram("DefaultInstanceFlat") : RefC<GpuProgramC>());
    EXPECT_EQ(draws, 3);  // blank, mapped, blank
    return PlaneWords(planes, R().screenWidth, R().screenHeight);
  };
  const std::vector<uint32_t> read = draw(false);
  const std::vector<uint32_t> flat = draw(true);
  ASSERT_EQ(read.size(), flat.size());
  size_t differing = 0;
  for (size_t i = 0; i < read.size(); ++i) differing += read[i] != flat[i];
  EXPECT_EQ(differing, 0u);
  // The normals are not all the untilted one (the planes hold what the test means to compare).
  ReadBackC normals(R().scenePositionTarget);
  EXPECT_GT(std::fabs(normals.At(Column(-36 + 14), Row(0)).g), 0.001f);
  mappedSheet = HandleC<SpriteSheetC>();
}

}  // namespace
