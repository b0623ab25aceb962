// The world and its areas on a project written into a temporary folder: loading, the worker
// phase, kills and their replacement, the failures of loading, and the world's guards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/unique_id.h"
#include "events/event_space.h"
#include "host/script_vm.h"
#include "tests/support/test_support.h"
#include "world/actor_set.h"
#include "world/world.h"

namespace {

const char* const kConfig = R"(
workspace = "ws"
defaultProj = "proj"
guiStartupFile = "Gui.lua"
areaBuildFile = "Build.lua"
recycleDirectory = "Recycle"
defaultArea = "Areas\\A.lua"
bloomEnabled = true
)";

const char* const kDomain = R"(
calls = {}
local function note(name) calls[name] = (calls[name] or 0) + 1 end
function SwapBroadcastAndReceivedBuffers() note("swap") end
function ClearReceivedBuffer() note("clear") end
function UpdateCamera(dt) note("camera"); cameraDt = dt end
function UpdateArea(dt) note("area"); lastDt = dt end
function UpdateActors() note("actors") end
function UpdateDeletion() note("deletion") end
function OnLoad() loaded = true end
passed = {}
function PassRecievedEventToActor(actor, list)
  passed[#passed + 1] = actor .. ":" .. table.concat(list, ",")
end
)";

// Two area types under one name; which one an area gets shows which registration was kept.
template <int Mark>
class NamedAreaExtC : public AreaExtC {
 public:
  NamedAreaExtC() : AreaExtC("Cave") {}
  void Update(float) override {}
  RefC<AreaExtC> Clone() override { return RefC<AreaExtC>(new NamedAreaExtC(), true); }
  void AddActorTypes() override {}
  void InitializeParticles(ParticleSpaceC*) override {}
  void InitializeNavigation(NavSpaceC*) override {}
};

class WorldModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vptest::WriteWorldProject(dir_, {kConfig, kDomain, "built = true\n", "Areas/A.lua", "",
                                     "Scripts\\A.lua", "areaScript = true\n"});
    DateTimeC start;
    GetLocalDateTime(start);
    world_.Initialize(-1000.0f, -1000.0f, 10, 10, start);
  }

  void Frame(double dt = 0.02) {
    world_.Update(dt);
    world_.StartAreaWorkerPhase();
    world_.EndAreaWorkerPhase();
  }

  static float Global(AreaC& area, const std::string& name) {
    return GetGlobalValue<float>(area.GetVm(), name, nullptr);
  }

  vptest::TempWorkDir dir_;
  vptest::StdoutCapture out_;
  WorldC world_;
};

TEST_F(WorldModelTest, ReadsConfigurationWithDefaultsForMissingKeys) {
  EXPECT_EQ(world_.GetProjectDirectory(), "ws\\proj");
  EXPECT_EQ(world_.GetIndexFile(), "ws\\proj\\Index.lua");
  EXPECT_TRUE(world_.GetBloomEnabled());
  EXPECT_FALSE(world_.GetVSyncEnabled());
  EXPECT_FALSE(world_.GetEditorMode());  // on at construction, off when the key is missing
  EXPECT_FLOAT_EQ(world_.GetSkyColorTop().x, 0.5f);
  EXPECT_NE(out_.Text().find("DEBUG PRINT: index file: ws\\proj\\Index.lua"), std::string::npos);
}

TEST_F(WorldModelTest, LoadedAreaRunsScriptsInOrderAndItsWorkersEveryFrame) {
  EXPECT_EQ(world_.LoadArea(nullptr, "Areas\\A.lua"), 0u);
  RefC<AreaC> area = world_.GetArea(0);
  ASSERT_FALSE(area.IsNull());
  EXPECT_TRUE(area->HasWorkers());
  EXPECT_EQ(area->GetTempSessionFolder().rfind("Tmp\\Tmp_", 0), 0u);
  EXPECT_TRUE(GetGlobalValue<bool>(area->GetVm(), "built", nullptr));
  EXPECT_TRUE(GetGlobalValue<bool>(area->GetVm(), "loaded", nullptr));

  for (int i = 0; i < 7; ++i) Frame(0.25);
  area->GetVm().DoString("count = calls.area; actors = calls.actors; deletion = calls.deletion");
  EXPECT_EQ(Global(*area, "count"), 7.0f);
  EXPECT_EQ(Global(*area, "actors"), 7.0f);
  EXPECT_EQ(Global(*area, "deletion"), 7.0f);
  EXPECT_FLOAT_EQ(Global(*area, "lastDt"), 0.25f);
  EXPECT_FLOAT_EQ(Global(*area, "cameraDt"), 0.25f);
  EXPECT_EQ(area->GetFrameCount(), 5u);  // counts completed phases, up to 5
  EXPECT_TRUE(area->IsAsyncLocked());
}

// An event pushed in one script phase is routed by the worker phase and handed to the actor's
// script in the next script phase, once; phases without received events hand nothing on.
TEST_F(WorldModelTest, ReceivedEventsReachTheActorScriptOnceInTheNextScriptPhase) {
  world_.LoadArea(nullptr, "Areas\\A.lua");
  AreaC& area = *world_.GetArea(0);
  ActorSetC& actors = *area.GetActorSet();
  actors.CreateActor(RefC<ActorExtC>());  // actor 0 has objects but no event component
  actors.CreateObject(actors.GetActor(0, "test"));
  const uint32_t actor = actors.CreateActor(RefC<ActorExtC>());
  const ActorSetC::Handle& handle = actors.GetActor(actor, "test");
  const ObjectSpacesC spaces = area.GetObjectSpaces();
  for (int i = 0; i < 3; ++i) actors.CreateObject(handle);
  ASSERT_TRUE(handle->GetObjectA(0)->CreateEventObject(*spaces.events));  // the sender
  ASSERT_TRUE(handle->GetObjectA(2)->CreateEventObject(*spaces.events));  // the receiver
  handle->GetObjectA(0)->eventObject->PushEvent(0, -1.0f, 42);

  const auto passed = [&] {
    area.GetVm().DoString("text = table.concat(passed, ';')");
    bool found = false;
    return area.GetVm().GetGlobalString("text", found);
  };
  Frame();  // nothing received yet; the worker phase routes the event
  EXPECT_EQ(passed(), "");
  Frame();
  EXPECT_EQ(passed(), std::to_string(actor) + ":42,2");
  Frame();
  EXPECT_EQ(passed(), std::to_string(actor) + ":42,2");
}

TEST_F(WorldModelTest, KilledAreasAreReplacedByTheDefaultAreaInTheSameUpdate) {
  world_.LoadArea(nullptr, "Areas\\A.lua");
  world_.LoadArea(nullptr, "Areas\\A.lua");
  const uint32_t first = world_.GetArea(0)->GetUniqueId();
  const uint32_t second = world_.GetArea(1)->GetUniqueId();
  world_.GetArea(0)->Kill();
  world_.GetArea(1)->Kill();
  world_.Update(0.02);
  ASSERT_EQ(world_.GetAreaCount(), 2u);
  // The smallest free id goes first, so the two loads refill 0 and then 1.
  EXPECT_GT(world_.GetArea(0)->GetUniqueId(), second);
  EXPECT_GT(world_.GetArea(1)->GetUniqueId(), world_.GetArea(0)->GetUniqueId());
  EXPECT_NE(world_.GetArea(0)->GetUniqueId(), first);
  EXPECT_TRUE(world_.GetArea(0)->HasWorkers());
  world_.StartAreaWorkerPhase();
  world_.EndAreaWorkerPhase();
  EXPECT_EQ(world_.GetCreatedAreaCount(), 4u);
}

TEST_F(WorldModelTest, AreaKilledSinceItsLastUpdateHasNoWorkerPhase) {
  // A kill made while the area loads (OnLoad) or after its update reaches the workers at the
  // next phase: they leave, and the frame must not wait for them at the end of the phase.
  world_.LoadArea(nullptr, "Areas\\A.lua");
  const uint32_t first = world_.GetArea(0)->GetUniqueId();
  world_.GetArea(0)->Kill();
  world_.StartAreaWorkerPhase();
  world_.EndAreaWorkerPhase();
  EXPECT_FALSE(world_.GetArea(0)->WorkersRunning());
  world_.StartAreaWorkerPhase();
  world_.EndAreaWorkerPhase();
  Frame();  // the next update replaces it
  ASSERT_EQ(world_.GetAreaCount(), 1u);
  EXPECT_NE(world_.GetArea(0)->GetUniqueId(), first);
  EXPECT_TRUE(world_.GetArea(0)->WorkersRunning());
  Frame();
}

TEST_F(WorldModelTest, FailedLoadsLeaveNoArea) {
  struct Case {
    const char* file;
    const char* contents;
    const char* message;
  };
  const Case cases[] = {
      {"Areas/NoType.lua", "file = 'x.lua'", "ERROR: could not get 'extType' (area type) from"},
      {"Areas/NoFile.lua", "extType = ''", "ERROR: could not get areaStartup (area script) from"},
      {"Areas/BadType.lua", "extType = 'Nope'\nfile = 'x.lua'",
       "ERROR: cannot find area type: Nope"},
      {"Areas/NoTemp.lua", "extType = ''\nfile = 'x.lua'\nhomeFolder = 'h'\nchunksFolder = 'c'",
       "ERROR: loading data from: Areas/NoTemp.lua"},
      {"Areas/BadScript.lua",
       "extType = ''\nfile = 'missing.lua'\ntempFolder = 't'\nhomeFolder = 'h'\nchunksFolder = 'c'",
       "ERROR: cannot load or execute area file: missing.lua"},
      {"Areas/Broken.lua", "extType = ", "ERROR: failed to load area data: Areas/Broken.lua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir_.WriteFile(c.file, c.contents);
    out_.Clear();
    EXPECT_EQ(world_.LoadArea(nullptr, c.file), 0u);
    EXPECT_EQ(world_.GetAreaCount(), 0u);
    EXPECT_NE(out_.Text().find(c.message), std::string::npos) << out_.Text();
  }
  // Nothing half-loaded is left for the worker phase to wait on.
  Frame();
}

TEST_F(WorldModelTest, AreaTypeAddedTwiceKeepsTheFirstAndReports) {
  world_.AddExtType<NamedAreaExtC<1>>();
  out_.Clear();
  world_.AddExtType<NamedAreaExtC<2>>();
  EXPECT_EQ(out_.Text(), "ERROR: already added area ext type: Cave\n");
  const uint32_t id = world_.CreateArea("Cave", nullptr);
  ASSERT_EQ(id, 0u);
  EXPECT_NE(dynamic_cast<NamedAreaExtC<1>*>(world_.GetArea(id)->GetExtension().Get()), nullptr);
}

TEST_F(WorldModelTest, FiftyAreasAreTheLimit) {
  for (uint32_t i = 0; i < WorldC::kMaxAreas; ++i) EXPECT_EQ(world_.CreateArea("", nullptr), i);
  out_.Clear();
  EXPECT_EQ(world_.CreateArea("", nullptr), WorldC::kMaxAreas);
  EXPECT_NE(out_.Text().find("TRYCOUNTER IN AREA CREATION FAILED"), std::string::npos);
  EXPECT_EQ(world_.GetAreaCount(), 50u);
  world_.RemoveArea(17);
  EXPECT_EQ(world_.CreateArea("", nullptr), 17u);
}

TEST_F(WorldModelTest, IdsIssuedDuringTheWorkerPhaseAreReported) {
  world_.LoadArea(nullptr, "Areas\\A.lua");
  world_.StartAreaWorkerPhase();
  GetNewUniqueId(0);
  GetNewUniqueId(0);
  world_.EndAreaWorkerPhase();
  EXPECT_NE(out_.Text().find("ERROR: used GetNewUniqueId() in subsystem update, this is not "
                             "allowed: \n2 objects created"),
            std::string::npos)
      << out_.Text();
  out_.Clear();
  Frame();
  EXPECT_EQ(out_.Text().find("objects created"), std::string::npos);
}

TEST_F(WorldModelTest, MissingAreaIsReportedAndNull) {
  EXPECT_TRUE(world_.GetArea(7).IsNull());
  EXPECT_NE(out_.Text().find(" areaId was out of range in call to WorldC::GetArea(). Index was: 7"),
            std::string::npos);
}

TEST_F(WorldModelTest, FileLockMisuseIsRefusedWithoutHanging) {
  EXPECT_TRUE(world_.LockFiles());
  EXPECT_FALSE(world_.LockFiles());
  EXPECT_TRUE(world_.UnlockFiles());
  EXPECT_FALSE(world_.UnlockFiles());
  EXPECT_TRUE(world_.LockFiles());
  EXPECT_TRUE(world_.UnlockFiles());
}

TEST_F(WorldModelTest, RecycleDirectoryIsMadeOnlyWhenConfigured) {
  EXPECT_TRUE(world_.MakeRecycleDirectory());
  EXPECT_TRUE(std::filesystem::is_directory(world_.GetSessionRecycleDirectory()));

  dir_.WriteFile("Config.lua", "workspace = 'w'\n");
  WorldC bare;
  DateTimeC start;
  GetLocalDateTime(start);
  bare.Initialize(0.0f, 0.0f, 1, 1, start);
  EXPECT_FALSE(bare.MakeRecycleDirectory());
  EXPECT_FALSE(std::filesystem::exists("/Rcy_" + start.ToString()));
}

// Several areas through many frames: the workers of each area run between the two waits of
// every frame. Run under ThreadSanitizer to check the hand-over (see the README).
TEST_F(WorldModelTest, FourAreasRunManyFramesAndStopCleanly) {
  for (int i = 0; i < 4; ++i) world_.LoadArea(nullptr, "Areas\\A.lua");
  ASSERT_EQ(world_.GetAreaCount(), 4u);
  for (int frame = 0; frame < 60; ++frame) {
    if (frame == 30) world_.GetArea(2)->Kill();
    Frame(1.0 / 60.0);
  }
  EXPECT_EQ(world_.GetAreaCount(), 4u);
  world_.RemoveAllAreas();
  EXPECT_EQ(world_.GetAreaCount(), 0u);
}

}  // namespace
