// The main character on a small ground graph: a script requests a path, waits for it, walks it
// in time with the iterator while the sprite trails it, and cleans up; then the path and
// iterator edge cases, the placement of everything offset, and the smoothing window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "game/wobrin.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_agent.h"
#include "navigation/nav_space.h"
#include "tests/game/game_fixture.h"

namespace {

class WobrinTest : public vptest::GameWorldTest {
 protected:
  WobrinTest() {
    area_ = LoadGameArea();
    // A straight walk of five nodes, two units apart, ids 10 to 14.
    GroundGraphC& graph =
        *Area(area_).GetNavSpace()->GetBuffer("ground").Cast<GroundNavC>()->GetGraph();
    for (unsigned int i = 0; i < 5; ++i) graph.InsertNode(10 + i, {2.0f * i, 0.0f});
    for (unsigned int i = 0; i < 4; ++i) {
      graph.AddEdge(10 + i, 11 + i, GroundEdgeC{});
      graph.AddEdge(11 + i, 10 + i, GroundEdgeC{});
    }
    wobrin_ = CreateActor(area_, "WobrinCpp");
    AddObject(area_, wobrin_, kSprite | kEvent | kSoundEmitter | kBody | kGroundAgent);
    AddObject(area_, wobrin_, kBody);
    TakeConsole();
  }

  WobrinC& Wobrin() { return Extension<WobrinC>(area_, wobrin_); }
  ObjectC& Ob(uint32_t i) { return Object(area_, wobrin_, i); }
  // Frames until the character's path is processed; false when it never is.
  bool WaitForPath() {
    for (int i = 0; i < 50; ++i) {
      if (Wobrin().GetPathIsProcessed()) return true;
      Frame(0.02);
    }
    return false;
  }

  uint32_t area_ = 0, wobrin_ = 0;
};

TEST_F(WobrinTest, ScriptWalksARequestedPathInTimeAndTheSpriteTrailsSmoothly) {
  EXPECT_EQ(RunScript(area_, "wobrin_walk.lua", "wobrin = " + std::to_string(wobrin_)), "");
  std::vector<float> xs;
  int trailing = 0;
  for (int frame = 0; frame < 80; ++frame) {
    Frame(0.05);
    const float x = Ob(0).x;
    const float sprite = Ob(0).sprite->GetPosition().x;
    if (frame > 0 && x > xs.back()) {
      // Window 2: the sprite shows the mean of up to three earlier steps of 0.2.
      EXPECT_LE(sprite, x) << frame;
      EXPECT_GE(sprite, x - 3 * 0.2f - 1e-4f) << frame;
      if (sprite < x) ++trailing;
    }
    xs.push_back(x);
  }
  EXPECT_GE(trailing, 38);
  EXPECT_EQ(RunChecks(area_, "expect('state', state, 'done') expect('walked', walked, 40)"), "");
  EXPECT_GT(LuaResults(area_, "waited"), "1");

  // At rest the sprite settles on the character plus its offset; bodies, emitter and event
  // component sit at the offset place, the objects themselves on the path.
  EXPECT_EQ(Ob(0).GetPosition(), Vector2(8.0f, 0.0f));
  EXPECT_EQ(Ob(1).GetPosition(), Vector2(8.0f, 0.0f));
  EXPECT_EQ(Ob(0).sprite->GetPosition(), Vector2(8.0f, 1.0f));
  EXPECT_FLOAT_EQ(Ob(0).collisionShape->GetPosition().y, 1.0f);
  EXPECT_FLOAT_EQ(Ob(1).collisionShape->GetPosition().x, 8.0f);
  EXPECT_EQ(Ob(0).soundEmitter->GetPosition(), Vector2(8.0f, 1.0f));
  EXPECT_EQ(Ob(0).eventObject->GetPosition(), Vector2(8.0f, 1.0f));
  // The cleaned-up request has left the agent.
  EXPECT_EQ(Ob(0).navAgent->GetNumRequests(), 0u);
}

TEST_F(WobrinTest, TheIteratorWalksItsOwnPathAcrossANewRequestAndStepsOverNodes) {
  Wobrin().RequestPath({0, 0}, {8, 0});
  ASSERT_TRUE(WaitForPath());
  Wobrin().SetupGroundIterator();
  const GroundPathRefC first = Wobrin().GetPath();
  Wobrin().IncrimentPathItr(0.0f);
  EXPECT_EQ(Wobrin().GetPathItrNodeIds(), std::make_pair(10, 11));
  // 5 units pass nodes 11 and 12: the edge from 12 to 13.
  Wobrin().IncrimentPathItr(5.0f);
  EXPECT_EQ(Wobrin().GetPathItrNodeIds(), std::make_pair(12, 13));
  EXPECT_EQ(Wobrin().GetPathItrPos(), Vector2(5.0f, 0.0f));

  // A new request replaces the path; the iterator keeps walking the old one, which it still
  // holds even once the agent has let it go.
  Wobrin().RequestPath({2, 0}, {4, 0});
  first->cleanUp = 1;
  ASSERT_TRUE(WaitForPath());
  EXPECT_EQ(Ob(0).navAgent->GetNumRequests(), 1u);
  EXPECT_FLOAT_EQ(Wobrin().GetPathMaxTime(), 2.0f);
  EXPECT_EQ(Wobrin().GetPathItrPos(), Vector2(5.0f, 0.0f));
  // The end is the new request's: at time 5 the iterator is past it.
  EXPECT_FALSE(Wobrin().GetPathItrBeforeEnd());
  Wobrin().SetupGroundIterator();
  EXPECT_TRUE(Wobrin().GetPathItrBeforeEnd());
  EXPECT_EQ(Wobrin().GetPathItrPos(), Vector2(2.0f, 0.0f));

  // A route of one node: the iterator starts at the end.
  Wobrin().RequestPath({4, 0}, {4, 0});
  ASSERT_TRUE(WaitForPath());
  EXPECT_FALSE(Wobrin().GetPathWasFound());
  Wobrin().SetupGroundIterator();
  EXPECT_FALSE(Wobrin().GetPathItrBeforeEnd());
  EXPECT_EQ(Wobrin().GetPathEndPos(), Vector2(0.0f, 0.0f));
  EXPECT_EQ(Wobrin().GetPathItrPos(), Vector2(0.0f, 0.0f));
}

TEST_F(WobrinTest, PathMethodsReportWithoutAPathOrIteratorAndKeepThePathWithoutAnAgent) {
  struct CaseC {
    const char* method;
    const char* message;
  };
  const CaseC cases[] = {
      {"lib_WobrinCpp.CppSetupGroundIterator",
       "WobrinC::SetupGroundIterator\n ground path did not exist in wobrin"},
      {"lib_WobrinCpp.CppCleanupPath",
       "WobrinC::CleanupPath\n ground path did not exist in wobrin"},
      {"lib_WobrinCpp.CppGetPathWasFound",
       "WobrinC::GetPathWasFound\n ground path did not exist in wobrin"},
      {"lib_WobrinCpp.CppIncrimentPathItr",
       "WobrinC::IncrimentPathItr\n ground itr did not exist in wobrin"},
      {"lib_WobrinCpp.CppGetPathItrFuturePos",
       "WobrinC::GetPathItrFuturePos\n ground itr did not exist in wobrin"},
      {"lib_WobrinCpp.CppGetPathItrEdgeIsJump",
       "WobrinC::GetPathItrEdgeIsJump\n ground itr did not exist in wobrin"},
  };
  const std::string address = std::to_string(area_) + ", " + std::to_string(wobrin_);
  for (const CaseC& c : cases) {
    SCOPED_TRACE(c.method);
    const bool takesOne = std::string(c.method).find("Incriment") != std::string::npos ||
                          std::string(c.method).find("Future") != std::string::npos;
    LuaResults(area_, std::string(c.method) + "(" + address + (takesOne ? ", 1)" : ")"));
    const std::string console = TakeConsole();
    if (kChecked) {
      EXPECT_NE(console.find(std::string("ERROR: ") + c.message + "\n"), std::string::npos)
          << console;
    }
  }

  Wobrin().RequestPath({0, 0}, {8, 0});
  const GroundPathRefC kept = Wobrin().GetPath();
  const uint32_t lost = CreateActor(area_, "WobrinCpp");
  AddObject(area_, lost, 0);
  TakeConsole();
  Extension<WobrinC>(area_, lost).RequestPath({0, 0}, {8, 0});
  EXPECT_NE(TakeConsole().find(" could not get back ground agent for wobrin\n"), std::string::npos);
  EXPECT_FALSE(Extension<WobrinC>(area_, lost).GetHasPathRequest());
  // No object at all: reported the same way, nothing else touched.
  const uint32_t empty = CreateActor(area_, "WobrinCpp");
  Extension<WobrinC>(area_, empty).RequestPath({0, 0}, {8, 0});
  Extension<WobrinC>(area_, empty).SetPosition(1, 1);
  Extension<WobrinC>(area_, empty).PositionSpriteUpdate();
  EXPECT_EQ(Wobrin().GetPath(), kept);
}

TEST_F(WobrinTest, OffsetMovesEverythingButTheObjectsAndSmoothingZeroShowsThePreviousStep) {
  Wobrin().SetPosition(10.0f, 5.0f);
  Wobrin().SetSpriteOffset({2.0f, 0.0f});
  EXPECT_EQ(Ob(0).GetPosition(), Vector2(10.0f, 5.0f));
  EXPECT_EQ(Ob(1).GetPosition(), Vector2(10.0f, 5.0f));
  EXPECT_FLOAT_EQ(Ob(0).collisionShape->GetPosition().x, 12.0f);
  EXPECT_FLOAT_EQ(Ob(1).collisionShape->GetPosition().x, 12.0f);
  EXPECT_EQ(Ob(0).soundEmitter->GetPosition(), Vector2(12.0f, 5.0f));
  EXPECT_EQ(Ob(0).eventObject->GetPosition(), Vector2(12.0f, 5.0f));
  EXPECT_EQ(Wobrin().GetPosition(), Vector2(10.0f, 5.0f));

  // The first step has nothing recorded: the sprite starts at the character.
  Wobrin().SetFrameSmoothing(0);
  Wobrin().PositionSpriteUpdate();
  EXPECT_EQ(Ob(0).sprite->GetPosition(), Vector2(12.0f, 5.0f));
  Wobrin().SetPosition(20.0f, 5.0f);
  Wobrin().PositionSpriteUpdate();
  EXPECT_EQ(Ob(0).sprite->GetPosition(), Vector2(12.0f, 5.0f));
  Wobrin().PositionSpriteUpdate();
  EXPECT_EQ(Ob(0).sprite->GetPosition(), Vector2(22.0f, 5.0f));

  Wobrin().SetRotation(0.75f);
  EXPECT_EQ(Wobrin().GetRotation(), 0.75f);
  EXPECT_EQ(Ob(0).sprite->GetRotation(), 0.75f);
  TakeConsole();
  Wobrin().SetScale(3.0f, 3.0f);
  Wobrin().SetOffset(3.0f, 3.0f);
  const std::string console = TakeConsole();
  EXPECT_NE(console.find("WARNING: WobrinC::SetScale has no implementation\n"), std::string::npos);
  EXPECT_NE(console.find("WARNING: WobrinC::SetOffset has no implementation\n"), std::string::npos);
  EXPECT_EQ(Wobrin().GetScale(), Vector2(1.0f, 1.0f));
  EXPECT_EQ(Wobrin().GetOffset(), Vector2(0.0f, 0.0f));
}

}  // namespace
