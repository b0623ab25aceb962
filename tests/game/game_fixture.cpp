/*
 * Test fixture for the game's area type: each GameWorldTest builds a scratch project with a stub
 * domain script, initializes the world and, on the first construction only, registers the game
 * area types on the world singleton. Tests then load "Areas\Game.lua" through LoadGameArea, make
 * actors and objects, drive frames with Frame, and run Lua in an area's own state through
 * RunScript, RunChecks or LuaResults. Console output collects in out_ until TakeConsole drains it,
 * while LogText reads the error log file. The destructor removes every area, because the world
 * outlives each test.
 */
#include "tests/game/game_fixture.h"

#include <lua.hpp>

#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/streams.h"
#include "game/wobrin_world.h"
#include "host/script_vm.h"
#include "script_api/area_environment.h"
#include "tests/support/lua_fixture.h"
#include "audio/sound_space.h"
#include "events/event_space.h"
#include "navigation/nav_space.h"
#include "physics/collision_space.h"
#include "scene/light_space.h"
#include "scene/sprite_space.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace vptest {
namespace {

// Minimal engine config naming the workspace, project, build file and recycle folder that
// WriteWorldProject lays out.
const char* const kConfig = R"(
workspace = "ws"
defaultProj = "proj"
areaBuildFile = "Build.lua"
recycleDirectory = "Recycle"
)";

// Stub domain script: every update hook the world calls does nothing, and _DeclareCppExtActors
// records each declared class's table name, argument types, result counts and extra in the global
// "declared".
const char* const kDomain = R"(
declared = {}
function _DeclareCppExtActors(typeName, tableName, argumentTypes, resultCounts, extra)
  declared[typeName] = {tableName = tableName, arguments = argumentTypes,
                        results = resultCounts, extra = extra}
end
function UpdateCamera(dt) end
function UpdateArea(dt) end
function UpdateActors() end
function UpdateDeletion() end
function SwapBroadcastAndReceivedBuffers() end
function ClearReceivedBuffer() end
function OnLoad() end
)";

}  // namespace

GameWorldTest::GameWorldTest() {
  // The error-log folder must exist before the world starts, or LogText has no file to read.
  std::filesystem::create_directory(dir_.Path() / "Engine Error Logs");
  WriteWorldProject(dir_, {kConfig, kDomain, "", "Areas/Game.lua", "WobrinWorldC", "Area.lua", ""});
  DateTimeC start;
  world_->Initialize(-1000.0f, -1000.0f, 10, 10, start);
  InstallAreaScriptHooks();
  // The world lives as long as the process: the type is registered by the first test only.
  static const bool registered = [] {
    AddGameAreaTypes(*WorldC::Instance());
    return true;
  }();
  (void)registered;
}

// The world is a singleton shared by all tests, so each test's areas are removed here.
GameWorldTest::~GameWorldTest() { world_->RemoveAllAreas(); }

uint32_t GameWorldTest::LoadGameArea() {
  const uint32_t before = static_cast<uint32_t>(world_->GetAreaCount());
  // The path uses a backslash as the area file name; a failed load shows as an unchanged area
  // count, reported with the console text.
  const uint32_t id = world_->LoadArea(nullptr, "Areas\\Game.lua");
  EXPECT_EQ(world_->GetAreaCount(), before + 1u) << out_.Text();
  return id;
}

uint32_t GameWorldTest::CreateActor(uint32_t area, const std::string& typeName) {
  return Area(area).CreateActor(typeName);
}

// One frame: the world update, then an empty worker phase opened and closed at once.
void GameWorldTest::Frame(double dt) {
  world_->Update(dt);
  world_->StartAreaWorkerPhase();
  world_->EndAreaWorkerPhase();
}

std::string GameWorldTest::RunScript(uint32_t area, const std::string& name,
                                     const std::string& setup) {
  lua_State* state = Area(area).GetVm().GetVm();
  // expect.lua is loaded into the area's state before the fixture script, and envIndex is set to
  // the area id together with the caller's setup chunk.
  RunLua(state, "dofile('" + std::string(VORPANE_SUPPORT_LUA) + "/expect.lua')");
  RunLua(state, "envIndex = " + std::to_string(area) + " " + setup);
  return RunExpectScript(state, LuaFixture(name));
}

std::string GameWorldTest::RunChecks(uint32_t area, const std::string& code) {
  lua_State* state = Area(area).GetVm().GetVm();
  RunLua(state, code);
  // Joins the global Lua table "failures" by newlines; a nil result becomes the empty string.
  RunLua(state, "checked_failures = table.concat(failures, '\\n')");
  lua_getglobal(state, "checked_failures");
  std::string failures = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "";
  lua_pop(state, 1);
  return failures;
}

std::string GameWorldTest::LuaResults(uint32_t area, const std::string& expressions) {
  lua_State* state = Area(area).GetVm().GetVm();
  // table.pack keeps r.n, so nils inside the list still count: "1, nil, 'a'" yields "1 nil a".
  RunLua(state, "do local r = table.pack(" + expressions +
                    ") for i = 1, r.n do r[i] = tostring(r[i]) end "
                    "lua_results = table.concat(r, ' ', 1, r.n) end");
  lua_getglobal(state, "lua_results");
  std::string text = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "";
  lua_pop(state, 1);
  return text;
}

// components is a bit set of kBody, kSprite and the others; the collision shape is 1 by 1, and
// every requested part must be made or the test fails.
uint32_t GameWorldTest::AddObject(uint32_t area, uint32_t actor, unsigned components, float x,
                                  float y) {
  AreaC& host = Area(area);
  const uint32_t index = host.GetActorSet()->GetActor(actor, "test")->CreateObject();
  ObjectC& object = Object(area, actor, index);
  object.x = x;
  object.y = y;
  bool made = true;
  if (components & kBody)
    made &= object.CreateCollisionShape(*host.GetCollisionSpace(), 1, 1, false);
  if (components & kSprite) made &= object.CreateSprite(*host.GetSpriteSpace());
  if (components & kLight) made &= object.CreateLight(*host.GetLightSpace());
  if (components & kSoundEmitter) made &= object.CreateSoundEmitter(*host.GetSoundSpace());
  if (components & kEvent) made &= object.CreateEventObject(*host.GetEventSpace());
  if (components & kGroundAgent) made &= object.CreateNavAgent(*host.GetNavSpace(), "ground");
  EXPECT_TRUE(made) << "components " << components;
  return index;
}

ObjectC& GameWorldTest::Object(uint32_t area, uint32_t actor, uint32_t index) {
  return *Area(area).GetActorSet()->GetActor(actor, "test")->GetObjectA(index);
}

// Reads the error log file anew on each call; it holds the debug lines that the console does not
// show.
std::string GameWorldTest::LogText() const { return ReadFile(dir_.Path() / ErrorLogPath()); }

std::string GameWorldTest::TakeConsole() {
  std::string text = out_.Text();
  out_.Clear();
  return text;
}

}  // namespace vptest
