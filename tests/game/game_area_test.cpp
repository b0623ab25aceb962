// The game's area type in the world: what an area started from an area file naming it gets,
// what stays with the prototype, the actor types it registers, and the crystal's frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "game/crystal.h"
#include "game/test_actor.h"
#include "game/wobrin_world.h"
#include "tests/game/game_fixture.h"
#include "world/world.h"

namespace {

using vptest::GameWorldTest;

// The lines appear in this order in the text.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
  // Each search starts just past the previous match, so a line present only before an earlier one
  // counts as missing; a miss leaves the start in place so later lines are still checked.
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
    if (found != std::string::npos) at = found + line.size();
  }
}

TEST_F(GameWorldTest, AreaFileStartsAGameAreaWithItsTypesSnowAndGround) {
  const uint32_t id = LoadGameArea();
  // Debug lines go to the error log only.
  ExpectInOrder(LogText(), {
                               "DEBUG: spawning new instance of WobrinWorldC\n",
                               "DEBUG: Creatiing ext actor types for WobrinWorld\n",
                               "DEBUG: adding new actor type: MyActorC\n",
                               "DEBUG: adding new actor type: SwarmCpp\n",
                               "DEBUG: adding new actor type: WobrinCpp\n",
                               "DEBUG: adding new actor type: HunterCpp\n",
                               "DEBUG: adding new actor type: TorchCpp\n",
                               "DEBUG: adding new actor type: SkyCpp\n",
                               "DEBUG: adding new actor type: CrystalCpp\n",
                               "DEBUG: Initializing particle system ext\n",
                           });
  // The area loaded from the area file carries a WobrinWorldC extension whose host is this very
  // area.
  AreaC& area = Area(id);
  RefC<AreaExtC> extension = area.GetExtension();
  ASSERT_FALSE(extension.IsNull());
  EXPECT_EQ(extension->GetTypeName(), "WobrinWorldC");
  EXPECT_EQ(extension->GetHost(), &area);
  std::vector<std::string> types;
  // The expected list is alphabetical while the log shows registration order: the types come back
  // sorted by name.
  for (const auto& [name, prototype] : extension->GetActorTypes()) types.push_back(name);
  EXPECT_EQ(types, (std::vector<std::string>{"CrystalCpp", "HunterCpp", "MyActorC", "SkyCpp",
                                             "SwarmCpp", "TorchCpp", "WobrinCpp"}));

  // The game area's CPU particle buffer, carrying the single constant gravity = 9.8, with debug
  // drawing off.
  RefC<ParticleBufferC> snow = area.Particles().GetBuffer("testCpu");
  ASSERT_FALSE(snow.IsNull());
  EXPECT_EQ(snow->GetConstants(), (std::map<std::string, float>{{"gravity", 9.8f}}));
  EXPECT_FALSE(area.Particles().GetDebugDraw());
  EXPECT_FALSE(area.GetNavSpace()->GetBuffer("ground").IsNull());

  // Each type's script class is in the area's state.
  lua_State* state = area.GetVm().GetVm();
  // Registering a type also defines a global table "lib_" plus its name in the area's Lua state.
  for (const char* table : {"lib_MyActorC", "lib_SwarmCpp", "lib_WobrinCpp", "lib_HunterCpp",
                            "lib_TorchCpp", "lib_SkyCpp", "lib_CrystalCpp"}) {
    lua_getglobal(state, table);
    EXPECT_TRUE(lua_istable(state, -1)) << table;
    lua_pop(state, 1);
  }
}

// Two loads of the same area file must share nothing: extension, particle buffer, nav buffer and
// each actor-type prototype are distinct objects.
TEST_F(GameWorldTest, EveryAreaHasItsOwnCloneSnowAndGround) {
  const uint32_t first = LoadGameArea();
  const uint32_t second = LoadGameArea();
  AreaC& a = Area(first);
  AreaC& b = Area(second);
  EXPECT_NE(a.GetExtension().GetPtr(), b.GetExtension().GetPtr());
  EXPECT_NE(a.Particles().GetBuffer("testCpu").GetPtr(),
            b.Particles().GetBuffer("testCpu").GetPtr());
  EXPECT_NE(a.GetNavSpace()->GetBuffer("ground").GetPtr(),
            b.GetNavSpace()->GetBuffer("ground").GetPtr());
  // Actor-type prototypes are the area's own too: removing one area leaves the other's intact.
  EXPECT_NE(a.GetExtension()->GetActorTypes().at("MyActorC").GetPtr(),
            b.GetExtension()->GetActorTypes().at("MyActorC").GetPtr());
  // After the first area goes, the second still has all seven types and can still make an actor
  // whose extension casts to MyActorC.
  world_->RemoveArea(first);
  EXPECT_EQ(b.GetExtension()->GetActorTypes().size(), 7u);
  const uint32_t actor = CreateActor(second, "MyActorC");
  EXPECT_FALSE(b.GetActorSet()->GetActor(actor, "test")->GetExtension().Cast<MyActorC>().IsNull());
}

// The fixture already registered the types once on the world singleton; a second call prints
// exactly one error line, and a later load still yields a working game area.
TEST_F(GameWorldTest, ASecondRegistrationIsReportedAndTheFirstKept) {
  TakeConsole();
  AddGameAreaTypes(*world_);
  EXPECT_EQ(TakeConsole(), "ERROR: already added area ext type: WobrinWorldC\n");
  LoadGameArea();
}

TEST_F(GameWorldTest, ActorsAreMadeOnlyByTheRegisteredNames) {
  const uint32_t id = LoadGameArea();
  AreaC& area = Area(id);
  const uint32_t crystal = CreateActor(id, "CrystalCpp");
  EXPECT_FALSE(
      area.GetActorSet()->GetActor(crystal, "test")->GetExtension().Cast<CrystalC>().IsNull());
  // Names match exactly: a lowercased name, a prefix of a type and the area type's own name each
  // give the look-up error.
  for (const char* name : {"myactorc", "Crystal", "WobrinWorldC"}) {
    SCOPED_TRACE(name);
    TakeConsole();
    CreateActor(id, name);
    const std::string text = TakeConsole();
    EXPECT_NE(text.find(std::string("ERROR: cannot find type: ") + name +
                        " in AreaExtC::GetActorExtensionType"),
              std::string::npos)
        << text;
  }
}

TEST_F(GameWorldTest, EveryCrystalPrintsOncePerFramePausedOrNot) {
  const uint32_t id = LoadGameArea();
  CreateActor(id, "CrystalCpp");
  CreateActor(id, "CrystalCpp");
  CreateActor(id, "MyActorC");
  // A crystal's frame line is ">" alone; counting only matches at a line start keeps other lines
  // ending in ">" out of the count.
  auto crystalLines = [this] {
    const std::string text = TakeConsole();
    size_t lines = 0;
    for (size_t at = text.find(">\n"); at != std::string::npos; at = text.find(">\n", at + 2))
      if (at == 0 || text[at - 1] == '\n') ++lines;
    return lines;
  };
  // Clears creation output so the first count sees frame output only.
  TakeConsole();
  Frame(0.02);
  // Two crystals give two lines per frame; paused, the next two frames give four, so pausing does
  // not stop the printing.
  EXPECT_EQ(crystalLines(), 2u);
  Area(id).SetPaused(true);
  Frame(0.02);
  Frame(0.02);
  EXPECT_EQ(crystalLines(), 4u);
}

TEST_F(GameWorldTest, AnExtensionFindsItsActorUntilTheActorIsReleased) {
  const uint32_t id = LoadGameArea();
  ActorSetC& actors = *Area(id).GetActorSet();
  const uint32_t index = CreateActor(id, "MyActorC");
  const uint32_t other = CreateActor(id, "MyActorC");
  for (uint32_t actor : {index, other}) {
    const HandleC<ActorC> host = actors.GetActor(actor, "test")->GetExtension()->GetHostActor();
    ASSERT_TRUE(host.IsValid());
    EXPECT_EQ(host->GetActorIndex(), static_cast<int32_t>(actor));
  }
  // The prototype is hosted on no actor.
  EXPECT_FALSE(Area(id).GetExtension()->GetActorTypes().at("MyActorC")->GetHostActor().IsValid());

  // An extension hosted by id alone: once its actor is released, and when another actor takes
  // the slot, it finds nothing.
  MyActorC loose;
  // A host built from the actor's unique id and index. After release the handle is invalid, and it
  // stays invalid when CreateActor reuses the index, since the newcomer's unique id differs.
  loose.SetHost(ActorHostC({actors.GetActor(index, "test")->GetUniqueId(), index}, &actors));
  EXPECT_TRUE(loose.GetHostActor().IsValid());
  actors.ReleaseActor(index, {});
  EXPECT_FALSE(loose.GetHostActor().IsValid());
  EXPECT_EQ(CreateActor(id, "MyActorC"), index);
  EXPECT_FALSE(loose.GetHostActor().IsValid());
}

}  // namespace
