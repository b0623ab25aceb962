// The sprite, light, light-object and camera libraries driven from Lua in a real area: the
// objects they act on are made by script, and what they change is read back both from Lua and
// from the components themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/host_settings.h"
#include "tests/support/lua_fixture.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Drives the sprite, light, light-object and camera functions through Lua in area first_ and
// checks the results on both sides. The constructor runs Lua that creates an actor and two objects
// and keeps their indices in the globals act, ob and bare. Id and Bare splice those globals into
// argument lists. Object reads the globals back to reach the C++ ObjectC, so a test can inspect
// the component a call changed. Call prefixes "return " and gives back the printed results
// together with the console, where an empty result string means the call returned nothing and
// "0\n" means it returned 0.
class SceneLibrariesTest : public vptest::AreaWorldTest {
 protected:
  SceneLibrariesTest() {
    // The area id as text, spliced into every call built from Lua source.
    env_ = std::to_string(first_);
    Run(first_, "act = CppCreateActor(" + env_ + ", '') ob = CppCreateObject(" + env_ +
                    ", act) bare = CppCreateObject(" + env_ + ", act)");
    // Discards the console text printed while creating the objects.
    TakeConsole();
  }
  // "env, act, ob" of the scripted object, for building calls.
  std::string Id() const { return env_ + ", act, ob"; }
  // Argument list for the second object, which has no sprite or light until a test gives it one.
  std::string Bare() const { return env_ + ", act, bare"; }
  // Reads the act and ob globals through Lua, then looks the actor up in first_'s actor set and
  // returns the object that ob indexes.
  ObjectC& Object() {
    const double act = Number("act");
    const double ob = Number("ob");
    ActorC& actor =
        *Area(first_).GetActorSet()->GetActor(static_cast<int>(act), "test").operator->();
    return *actor.GetObjectA(static_cast<int64_t>(ob));
  }
  // Run returns results one per line, and stod reads the leading number and stops at the newline.
  double Number(const std::string& global) { return std::stod(Run(first_, "return " + global)); }
  // Runs a call and returns its results with the console it printed.
  std::pair<std::string, std::string> Call(const std::string& code) {
    // Without "return", a call's results would be dropped and Run would give back an empty string.
    const std::string results = Run(first_, "return " + code);
    return {results, TakeConsole()};
  }

  std::string env_;
};

// Reports are matched by fragment, since only one line of each report is fixed here.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(SceneLibrariesTest, SpritesAreMadePlacedAndRefusedAsTheirRowsSay) {
  // A successful creation returns nothing.
  EXPECT_EQ(Call("CppCreateSpriteZorvel(" + Id() + ")").first, "");
  // A second sprite on the same object is refused; the first stays.
  const auto [again, report] = Call("CppCreateSpriteZorvel(" + Id() + ")");
  // A refused creation returns 0.
  EXPECT_EQ(again, "0\n");
  if (kChecked) {
    EXPECT_TRUE(Contains(report, " zorvel allocation failed for object. Object was:"));
  }
  ASSERT_TRUE(Object().sprite.IsValid());
  SpriteC& sprite = *Object().sprite.operator->();

  Run(first_, "CppSetSpritePosition(" + Id() + ", 3, -2) CppSetSpriteScale(" + Id() +
                  ", 2, 4) CppSetSpriteTonemap(" + Id() + ", 0.5, 0.25, 1, 0.75)");
  // Position and scale keep the order of the arguments: x first, then y.
  EXPECT_EQ(sprite.GetPosition(), (Vector2{3.0f, -2.0f}));
  EXPECT_EQ(sprite.GetScale(), (Vector2{2.0f, 4.0f}));
  // The second number passed to CppSetSpriteTonemap is read back as the green part, 0.25.
  EXPECT_EQ(sprite.GetColor().g, 0.25f);

  // An opacity past 1 keeps the old one and still returns nothing.
  Run(first_, "CppSetSpriteOpacity(" + Id() + ", 0.5)");
  const auto [opacity, opacityReport] = Call("CppSetSpriteOpacity(" + Id() + ", 1.5)");
  EXPECT_EQ(opacity, "");
  // The opacity stays at 0.5 from the earlier call.
  EXPECT_EQ(sprite.GetOpacity(), 0.5f);
  EXPECT_TRUE(Contains(opacityReport, "ERROR: cannot set sprite opacity below 0 or above 1"));

  Run(first_, "CppPlaySprite(" + Id() + ") CppStopSprite(" + Id() + ")");
  // After playing and then stopping, the clip reports 0 seconds played.
  EXPECT_EQ(Call("CppGetSecondsPlayedOfSpriteClip(" + Id() + ")").first, "0\n");

  // Stencil layers: 3 is set, 9 lies past the set and fails with a report, never a Lua error.
  EXPECT_EQ(Call("CppSpriteEnableStencilLayer(" + Id() + ", 3)").first, "");
  // Enabling layer 3 sets bit 3 of the mask: 1 << 3 = 8.
  EXPECT_EQ(sprite.GetStencilLayers(), 8u);
  const auto [layer, layerReport] = Call("CppSpriteEnableStencilLayer(" + Id() + ", 9)");
  EXPECT_EQ(layer, "0\n");
  if (kChecked) {
    EXPECT_TRUE(Contains(layerReport, " layer index out of range: 9"));
  }
  // The refused layer leaves the mask at 8.
  EXPECT_EQ(sprite.GetStencilLayers(), 8u);

  // The shader pack is made by the first parameter, which alone announces it.
  Run(first_, "CppSpriteSetCustomShaderScalar(" + Id() +
                  ", 'glow', 1) CppSpriteSetCustomShaderScalar(" + Id() + ", 'glow', 2)");
  // Collects the console output of both shader calls together.
  const std::string shader = TakeConsole();
  if (kChecked) {
    EXPECT_TRUE(Contains(shader, "adding shader param: glow 1"));
    EXPECT_FALSE(Contains(shader, "adding shader param: glow 2"));
  }
  // The second call still stores its value, replacing 1 with 2.
  EXPECT_EQ(sprite.FindShaderPack()->parameters.at("glow"), 2.0f);

  // The uv offset checks the stack: nothing left over, nothing printed.
  EXPECT_EQ(Call("CppSpriteSetUvOffset(" + Id() + ", 0.5, 0.25)"),
            std::make_pair(std::string(), std::string()));
  // Both offset components are stored in the order they were given.
  EXPECT_EQ(sprite.GetTexCoordOffset(), (Vector2{0.5f, 0.25f}));
}

TEST_F(SceneLibrariesTest, CornersJointsAndTheTrueOnFailureRows) {
  // Without a sprite the corner rows answer true, not 0.
  EXPECT_EQ(Call("CppGetStandardCornersSprite(" + Bare() + ")").first, "true\n");
  EXPECT_EQ(Call("CppSetCustomCornersSprite(" + Bare() + ", 0, 0, 1, 0, 1, 1, 0, 1)").first,
            "true\n");
  EXPECT_EQ(Call("CppSetCustomTexCoordsSprite(" + Bare() + ", 0, 0, 1, 0, 1, 1, 0, 1)").first,
            "true\n");

  // Both objects now have sprites. The sprite on Bare becomes the target of the joint below.
  Run(first_, "CppCreateSpriteZorvel(" + Id() + ") CppCreateSpriteZorvel(" + Bare() + ")");
  TakeConsole();
  const std::string corners = Run(first_, "return CppGetStandardCornersSprite(" + Id() + ")");
  // Four corners, each given as x then y, make eight results, one per line.
  EXPECT_EQ(std::count(corners.begin(), corners.end(), '\n'), 8);

  // Custom corners change the quad the sprite is drawn from.
  EXPECT_EQ(Call("CppSetCustomCornersSprite(" + Id() + ", -1, -1, 5, -1, 5, 2, -1, 2)").first, "");
  SpriteC& sprite = *Object().sprite.operator->();
  std::vector<Vector2> drawn;
  sprite.GetCorners(drawn);
  ASSERT_EQ(drawn.size(), 4u);
  // The arguments give corners in pairs, so drawn[1] is the second pair (5, -1) and drawn[2] is
  // the third pair (5, 2).
  EXPECT_EQ(drawn[1], (Vector2{5.0f, -1.0f}));
  EXPECT_EQ(drawn[2], (Vector2{5.0f, 2.0f}));

  // Corner 4 does not exist; corner 3 joins, and the next update pins it to the other sprite.
  const auto [outOfRange, report] =
      Call("CppCreateJointSprite(" + Id() + ", " + Bare() + ", 4, 0.5, 0.5)");
  // Valid corners are 0 to 3, so index 4 is refused with 0.
  EXPECT_EQ(outOfRange, "0\n");
  if (kChecked) {
    EXPECT_TRUE(Contains(report, " called LuaCreateJointSprite with out of range corner index: 4"));
  }
  // Bare's sprite is moved to (10, 20) before the joint is made, so that the joined corner has
  // somewhere to land.
  Run(first_, "CppSetSpritePosition(" + Bare() + ", 10, 20)");
  EXPECT_EQ(Call("CppCreateJointSprite(" + Id() + ", " + Bare() + ", 3, 0.5, 0.5)").first, "");
  // A time step of 0 means only the joint can move the corner.
  Area(first_).GetSpriteSpace()->Update(0.0);
  sprite.GetCorners(drawn);
  EXPECT_EQ(drawn[3], (Vector2{10.0f, 20.0f}));
  // Only the joined corner moves. Corner 0 keeps its custom value (-1, -1).
  EXPECT_EQ(drawn[0], (Vector2{-1.0f, -1.0f}));
}

TEST_F(SceneLibrariesTest, LightsTakeTheirSettingsAndGuardTheirLayers) {
  // The three leading numbers are required: the identity lies below them.
  EXPECT_EQ(Call("CppCreateLightZorvel(" + Id() + ", 0, 0, 0)").first, "");
  LightC& light = *Object().light.operator->();
  Run(first_, "CppSetLightColor(" + Id() + ", 0.5, 0.25, 1) CppSetLightArcRange(" + Id() +
                  ", 4.0) CppSetLightRange(" + Id() + ", 12)");
  EXPECT_EQ(light.GetColor(), (RgbaC{0.5f, 0.25f, 1.0f, 1.0f}));
  // The arc range of 4.0 is read back as pi.
  EXPECT_EQ(light.GetArcRange(), 3.1415927f);
  EXPECT_EQ(light.GetRange(), 12.0f);

  const auto [quad, warning] = Call("CppSetLightQuadPosition(" + Id() + ", 4, 5)");
  EXPECT_EQ(quad, "");
  if (kChecked) {
    EXPECT_TRUE(
        Contains(warning, "WARNING: setting position of light quad when auto quad sync is active"));
  }
  // The quad position is applied even though the call warns.
  EXPECT_EQ(light.GetQuad().centreX, 4.0f);

  // Shadow layer 40 is refused with 0. Layer 31 is accepted and cleared.
  EXPECT_EQ(Call("CppLightEnableShadowLayer(" + Id() + ", 40)").first, "0\n");
  EXPECT_EQ(Call("CppLightDisableShadowLayer(" + Id() + ", 31)").first, "");
  EXPECT_FALSE(light.GetSpace().GetShadowLayers().test(31));
  // On an object without a light, the call returns nothing.
  EXPECT_EQ(Call("CppGetLightDebugDraw(" + Bare() + ")").first, "");
  Run(first_, "CppSetGotRaysEnabled(false)");
  EXPECT_FALSE(WorldC::Instance()->GetGodRaysEnabled());
  // Restores the setting, because WorldC::Instance is shared by every test.
  Run(first_, "CppSetGotRaysEnabled(true)");
}

TEST_F(SceneLibrariesTest, LightObjectIlluminationFollowsTheLightsColourAndFalloff) {
  // A third object, which receives the light object.
  Run(first_, "lit = CppCreateObject(" + env_ + ", act)");
  const std::string lit = env_ + ", act, lit";
  Run(first_, "CppCreateLightZorvel(" + Id() + ", 0, 0, 0) CppSetLightColor(" + Id() +
                  ", 0.5, 1, 0.25) CppSetLightRange(" + Id() + ", 10)");
  EXPECT_EQ(Call("CppCreateLightObjectZorvel(" + lit + ")").first, "");
  // A query circle of radius 1 is placed at (4, 0), 4 units from the light.
  Run(first_, "CppSetLightObjectQueryGeometryToCircle(" + lit + ", 1) CppSetLightObjectPosition(" +
                  lit + ", 4, 0)");
  const auto [box, warning] = Call("CppAddBoxToLightObjectShape(" + lit + ", 1, 0, 2, 1)");
  EXPECT_EQ(box, "");
  if (kChecked) {
    EXPECT_TRUE(Contains(warning, "WARNING: offset for collision geometry is not yet implemented"));
  }
  const auto [line, lineReport] =
      Call("CppSetLightObjectQueryGeometryToLine(" + lit + ", 0, 0, 1, 1)");
  EXPECT_EQ(line, "");
  if (kChecked) {
    EXPECT_TRUE(Contains(lineReport,
                         " behavior of LuaSetLightObjectQueryGeometryToLine() is not yet defined"));
  }
  EXPECT_EQ(Call("CppSetLightObjectOpacity(" + lit + ", 2)").first, "");

  std::vector<HandleC<LightC>> visible;
  // Updating the light space is what computes the illumination. The list of visible lights is not
  // checked.
  Area(first_).GetLightSpace()->Update(FrustumPlanes{}, visible);
  const std::string rgb = Run(first_, "local r, g, b = CppGetLightObjectIllumination(" + lit +
                                          ") return string.format('%.3f %.3f %.3f', r, g, b)");
  // (0.5, 1, 0.25) × 0.6 gives 0.300, 0.600 and 0.150.
  EXPECT_EQ(rgb, "0.300 0.600 0.150\n");  // the colour times 1 - 4 / 10
  // An object without a light object gets no results.
  EXPECT_EQ(Call("CppGetLightObjectIllumination(" + Bare() + ")").first, "");
}

TEST_F(SceneLibrariesTest, CameraConvertsBothWaysAndGuardsTheMasterSettings) {
  Run(first_, "CppSetCameraPosition(" + env_ + ", 5, -3) CppSetCameraZoomOut(" + env_ + ", 50)");
  // A zoom out of 50 places the camera at z -50.
  EXPECT_EQ(Area(first_).GetCamera().GetPosition().z, -50.0f);
  // The position comes back as x and then y, one per line.
  EXPECT_EQ(Run(first_, "return CppGetCameraPosition(" + env_ + ")"), "5\n-3\n");

  // The point under the camera is the screen's centre; screen y grows downwards.
  const std::string centre = Run(first_, "local x, y = CppCameraWorldToScreenCoordinate(" + env_ +
                                             ", 5, -3) return string.format('%.2f %.2f', x, y)");
  // The expected text is formatted with the same "%.2f" as the Lua side, so the rounding matches.
  char expected[64];
  std::snprintf(expected, sizeof(expected), "%.2f %.2f\n", GetScreenWidth() * 0.5,
                GetScreenHeight() * 0.5);
  EXPECT_EQ(centre, expected);
  const std::string below =
      Run(first_, "local x, y = CppCameraWorldToScreenCoordinate(" + env_ + ", 5, -10) return y");
  // World y -10 lies below the camera's -3, so it maps to a larger screen y.
  EXPECT_GT(std::stod(below), GetScreenHeight() * 0.5);
  // World to screen and back lands where it started.
  const std::string back = Run(first_, "local sx, sy = CppCameraWorldToScreenCoordinate(" + env_ +
                                           ", 8, 1) "
                                           "local x, y = CppCameraScreenToWorldCoordinate(" +
                                           env_ +
                                           ", sx, sy) "
                                           "return string.format('%.2f %.2f', x, y)");
  // Both conversions together return (8, 1) to two decimals.
  EXPECT_EQ(back, "8.00 1.00\n");

  Run(first_, "CppCameraSetOpacityDepthRange(" + env_ + ", -50, 200)");
  // The call takes the lower limit first and the upper limit second.
  EXPECT_EQ(Area(first_).GetCamera().GetUpperDepthLimit(), 200);
  EXPECT_EQ(Area(first_).GetCamera().GetLowerDepthLimit(), -50);

  // The second area is used as the one that is not the master, since the report names environment
  // 0 as the only one allowed.
  const std::string other = std::to_string(second_);
  const Vector4 before = WorldC::Instance()->GetScreenColor();
  const auto [refused, report] = Call("CppSetScreenColor(" + other + ", 1, 0, 0)");
  EXPECT_EQ(refused, "");
  EXPECT_TRUE(Contains(
      report, "ERROR: cannot set screen color outside of master area due to threading issues"));
  // The refused call leaves the world's screen colour unchanged.
  EXPECT_EQ(WorldC::Instance()->GetScreenColor(), before);
  const auto [sky, skyReport] = Call("CppSetSkyColorTop(" + other + ", 1, 0, 0)");
  if (kChecked) {
    EXPECT_TRUE(Contains(skyReport,
                         " method LuaSetSkyColorTop cannot be called fro any other environment "
                         "than 0. Environment was: " +
                             other));
  }
  // The allowed path can be run only when first_ is area 0. The colour is then restored on the
  // shared world.
  if (first_ == 0) {
    Run(first_, "CppSetScreenColor(0, 1, 0, 0)");
    EXPECT_EQ(WorldC::Instance()->GetScreenColor(), (Vector4{1.0f, 0.0f, 0.0f, 1.0f}));
    WorldC::Instance()->SetScreenColor(before.x, before.y, before.z);
  }
}

}  // namespace
