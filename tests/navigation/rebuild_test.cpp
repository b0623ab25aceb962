// Remaps while agents walk: the rebuild on its own thread from a copy of the occluders gives the
// graph the frame's own build gives, found paths follow the new graph from where their agent
// stands, and a path left without a route ends once, never reporting every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "nav_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using navtest::CellId;
using navtest::NavFixture;

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

void ExpectSameGraph(const GroundGraphC& a, const GroundGraphC& b) {
  ASSERT_EQ(a.GetNodeMap().size(), b.GetNodeMap().size());
  for (const auto& [id, node] : a.GetNodeMap()) {
    SCOPED_TRACE("node " + std::to_string(id));
    ASSERT_TRUE(b.HasNode(id));
    const auto& other = b.GetNodeConst(id);
    EXPECT_EQ(node.data.x, other.data.x);
    EXPECT_EQ(node.data.y, other.data.y);
    ASSERT_EQ(node.outEdges.size(), other.outEdges.size());
    for (const auto& [to, edge] : node.outEdges) {
      ASSERT_TRUE(b.HasEdge(id, to)) << "edge to " << to;
      const std::vector<Curve>& arcs = b.GetEdgeDataConst(id, to).arcs;
      ASSERT_EQ(edge.arcs.size(), arcs.size()) << "edge to " << to;
      for (std::size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_EQ(edge.arcs[i].A, arcs[i].A);
        EXPECT_EQ(edge.arcs[i].B, arcs[i].B);
        EXPECT_EQ(edge.arcs[i].C, arcs[i].C);
        EXPECT_EQ(edge.arcs[i].startX, arcs[i].startX);
        EXPECT_EQ(edge.arcs[i].speed, arcs[i].speed);
      }
    }
  }
}

struct RebuildFixture : NavFixture {
  // The walker's object: where the host position source says the agent stands.
  Vector2 walker{0.0f, 0.0f};

  RebuildFixture() {
    space.SetHostPositionSource([this](const HostIdC& host, Vector2& at) {
      if (host.uniqueId != 7) return false;
      at = walker;
      return true;
    });
  }

  // A level with every kind of occluder part and state the copy must carry over.
  void BuildLevel(std::vector<HandleC<NavOccC>>& level) {
    level.push_back(Box(-20.1f, -2.0f, 20.1f, 0.0f));
    level.push_back(Box(-3.1f, 0.0f, -1.9f, 1.4f));  // a crate to jump
    level.push_back(Box(6.9f, 3.0f, 11.1f, 3.6f));   // a ledge
    HandleC<NavOccC> ramp = space.CreateOccluder({1, 0});
    ramp->AddTriangle({0.0f, 0.0f}, {3.0f, 1.5f}, {3.0f, 0.0f});
    ramp->SetPosition({13.0f, 0.0f});
    ramp->Enable();
    level.push_back(ramp);
    HandleC<NavOccC> scaled = Box(-10.0f, 0.0f, -9.0f, 1.0f);
    scaled->SetScale(2.0f, 1.6f);
    scaled->SetRotation(0.3f);
    level.push_back(scaled);
    level.push_back(HiddenBox(3.0f, 1.6f, 4.0f, 2.0f));  // blocks arcs only
    HandleC<NavOccC> off = Box(15.1f, 0.0f, 16.1f, 3.0f);
    off->Disable();
    level.push_back(off);
  }

  // The graph the frame's own build gives for the occluders of now.
  std::shared_ptr<GroundGraphC> MainThreadBuild() {
    ground->Build();
    return ground->GetGraph();
  }
  std::shared_ptr<GroundGraphC> WorkerBuild() {
    space.RemapSpace("ground");
    EXPECT_TRUE(ground->IsRebuilding());
    EXPECT_EQ(space.FinishRemaps(true), 1);
    return ground->GetGraph();
  }

  // Runs frames, the walker following the path at `speed` per frame; the frames it took to reach
  // the path's end (0 when it did not in maxFrames). Remaps put in place at each frame start.
  int Walk(const GroundPathC& path, double& t, float speed, int maxFrames,
           const std::function<void(int)>& everyFrame = {}) {
    int remapFrames = 0;
    for (int frame = 1; frame <= maxFrames; ++frame) {
      space.FinishRemaps(false);
      if (everyFrame) everyFrame(frame);
      space.UpdateBuffers();
      // He walks on during a rebuild, for 30 frames; a slower build (a sanitizer's) holds the
      // frames there, as a slow machine would, so that he is still on his way when it ends.
      remapFrames = space.IsRemapping() ? remapFrames + 1 : 0;
      if (remapFrames <= 30) t += speed;
      walker = path.GetPosAtTime(static_cast<float>(t));
      if (space.IsRemapping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (t >= path.GetMaxTime() && !path.IsReplanning() && !ground->IsRebuilding()) return frame;
    }
    return 0;
  }
};

TEST_F(RebuildFixture, TheWorkerThreadBuildEqualsTheMainThreadBuild) {
  std::vector<HandleC<NavOccC>> level;
  BuildLevel(level);
  const std::shared_ptr<GroundGraphC> first = MainThreadBuild();
  ASSERT_GT(first->GetNodeMap().size(), 10u);
  ExpectSameGraph(*first, *WorkerBuild());

  // After crates moved, came and went: the two builds still agree, and differ from the first.
  level[1]->SetPosition({-5.0f, 0.7f});
  level.push_back(Box(1.1f, 0.0f, 2.1f, 1.0f));
  space.DeleteOccluder(level[2]);
  level[6]->Enable();
  const std::shared_ptr<GroundGraphC> worker = WorkerBuild();
  const std::shared_ptr<GroundGraphC> main = MainThreadBuild();
  ExpectSameGraph(*main, *worker);
  EXPECT_NE(main->GetNodeMap().size(), first->GetNodeMap().size());
}

TEST_F(RebuildFixture, AMapOfItsOwnGridMatchesTheGameGridWhereBothCoverTheLevel) {
  std::vector<HandleC<NavOccC>> level;
  BuildLevel(level);
  const std::shared_ptr<GroundGraphC> game = MainThreadBuild();
  GroundNavDescC desc;
  desc.minX = desc.minY = -1280.0f;
  desc.maxX = desc.maxY = 1280.0f;
  auto* own = static_cast<GroundNavC*>(space.CreateGroundMap("own", desc).Get());
  ASSERT_NE(own, nullptr);
  own->Build();
  ExpectSameGraph(*game, *own->GetGraph());

  // Descriptions that cannot be built are refused with the reason.
  const struct {
    const char* name;
    GroundNavDescC desc;
    const char* why;
  } refused[] = {
      {"no cells", {0.0f, 0, 0, 10, 10, 7.5f}, "cell size must be positive"},
      {"NaN", {0.5f, NAN, 0, 10, 10, 7.5f}, "must be numbers"},
      {"inside out", {0.5f, 10, 0, 0, 10, 7.5f}, "at least 2 x 2 cells"},
      {"too many cells", {0.01f, -1000, -1000, 1000, 1000, 7.5f}, "more than 26214400"},
      {"negative reach", {0.5f, 0, 0, 10, 10, -1.0f}, "jump reach"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    vptest::StdoutCapture out;
    EXPECT_TRUE(space.CreateGroundMap(c.name, c.desc).IsNull());
    EXPECT_NE(out.Text().find(c.why), std::string::npos) << out.Text();
  }
  // A small grid of its own: node ids count its own cells.
  GroundNavDescC small{0.5f, -21.0f, -5.0f, 21.0f, 10.0f, 7.5f};
  auto* room = static_cast<GroundNavC*>(space.CreateGroundMap("room", small).Get());
  ASSERT_NE(room, nullptr);
  room->Build();
  ASSERT_FALSE(room->GetGraph()->GetNodeMap().empty());
  for (const auto& entry : room->GetGraph()->GetNodeMap()) EXPECT_LT(entry.first, 84u * 30u);
  EXPECT_EQ(room->GetGraph()->GetNodeMap().size(), game->GetNodeMap().size());
}

TEST_F(RebuildFixture, AWalkerKeepsWalkingWhileCratesComeMoveAndGo) {
  Box(-0.1f, -1.0f, 30.1f, 0.0f);
  Remap();
  RefC<GroundAgentC> agent = Agent();
  walker = {1.0f, 0.0f};
  GroundPathRefC path = agent->CreatePathRequest(walker, {28.0f, 0.0f}, nullptr);
  ASSERT_GT(RunUntilProcessed(*path), 0);
  ASSERT_TRUE(path->GetFound());
  const std::shared_ptr<GroundGraphC> before = ground->GetGraph();

  vptest::StdoutCapture out;
  HandleC<NavOccC> crate;
  double t = 0.0;
  float slowest = 0.0f;
  Vector2 last = path->GetPosAtTime(0.0f);
  int changes = 0;
  const int frames = Walk(*path, t, 0.05f, 20000, [&](int frame) {
    // Each change once the map of the last one is in use, while he is still on his way.
    if (frame >= 20 && changes < 3 && !space.IsRemapping()) {
      if (changes == 0) crate = Box(walker.x + 3.1f, 0.0f, walker.x + 4.1f, 1.0f);  // ahead of him
      if (changes == 1) crate->SetPosition({walker.x + 4.6f, 0.5f});
      if (changes == 2) space.DeleteOccluder(crate);
      space.RemapSpace("ground");
      ++changes;
    }
    slowest = std::max(slowest, std::fabs(walker.x - last.x));
    last = walker;
  });
  EXPECT_EQ(changes, 3);
  ASSERT_GT(frames, 0) << "the walker never arrived: t " << t << " max " << path->GetMaxTime()
                       << " at " << walker.x << " replanning " << path->IsReplanning() << " gen "
                       << path->GetGeneration() << "\n"
                       << out.Text().substr(0, 3000);
  EXPECT_NEAR(walker.x, 28.0f, 0.01f);
  EXPECT_NE(ground->GetGraph(), before);
  EXPECT_GE(path->GetGeneration(), 3u);
  // No jump back or ahead when a new route takes over, beyond the step to the graph node a route
  // starts at (the floor's nodes lie up to 1.5 apart once thinned).
  EXPECT_LT(slowest, 1.5f);
  const std::string text = out.Text();
  EXPECT_EQ(CountOf(text, "abscent"), 0) << text;
  EXPECT_EQ(CountOf(text, "ERROR"), 0) << text;
  EXPECT_EQ(CountOf(text, "WARNING"), 0) << text;
}

TEST_F(RebuildFixture, APathWithNoRouteLeftEndsWhereItsWalkerStandsWithOneWarning) {
  Box(-0.1f, -1.0f, 4.1f, 0.0f);
  HandleC<NavOccC> far = Box(7.9f, -1.0f, 12.1f, 0.0f);  // a jump away
  Remap();
  RefC<GroundAgentC> agent = Agent();
  walker = {0.0f, 0.0f};
  GroundPathRefC path = agent->CreatePathRequest(walker, {12.0f, 0.0f}, nullptr);
  ASSERT_GT(RunUntilProcessed(*path), 0);
  ASSERT_TRUE(path->GetFound());

  vptest::StdoutCapture out;
  double t = 0.0;
  Walk(*path, t, 0.1f, 10);
  // A wall too high to jump now stands between him and the goal.
  Box(5.9f, 0.0f, 6.1f, 30.0f);
  space.RemapSpace("ground");
  const Vector2 stood = walker;
  space.FinishRemaps(true);  // he waits for it
  const int frames = Walk(*path, t, 0.1f, 3000);
  ASSERT_GT(frames, 0) << "the path never ended";
  EXPECT_NEAR(path->GetMaxTime(), 1.0f, 0.06f);
  EXPECT_NEAR(walker.x, stood.x, 0.06f);
  for (int frame = 0; frame < 50; ++frame) space.UpdateBuffers();
  EXPECT_EQ(CountOf(out.Text(), "WARNING"), 1) << out.Text();
  EXPECT_EQ(CountOf(out.Text(), "ERROR"), 0) << out.Text();
  (void)far;
}

TEST_F(RebuildFixture, RemapsAskedForWhileOneRunsAreMadeOnceItEnds) {
  HandleC<NavOccC> floor = Box(-0.1f, -1.0f, 8.1f, 0.0f);
  Remap();
  space.RemapSpace("ground");
  floor->SetPosition({4.0f, 9.5f});  // after the first copy was made
  space.RemapSpace("ground");
  space.RemapSpace("ground");
  EXPECT_EQ(space.FinishRemaps(true), 2);
  EXPECT_FALSE(space.IsRemapping());
  EXPECT_TRUE(Graph().HasNode(CellId(4, 10.5f)));
}

TEST_F(RebuildFixture, APathAskedForInTheAirStartsAtTheGroundBelow) {
  Box(-0.1f, -1.0f, 8.1f, 0.0f);  // floor nodes at x = 0, 4 and 8
  Box(4.9f, 3.0f, 9.1f, 4.0f);    // a ledge whose end is nearer the point than the floor
  Remap();
  RefC<GroundAgentC> agent = Agent();
  GroundPathRefC jumping = agent->CreatePathRequest({4.6f, 3.4f}, {0.0f, 0.0f}, nullptr);
  GroundPathRefC standing = agent->CreatePathRequest({4.0f, 0.3f}, {0.0f, 0.0f}, nullptr);
  ASSERT_GT(RunUntilProcessed(*jumping), 0);
  ASSERT_GT(RunUntilProcessed(*standing), 0);
  ASSERT_TRUE(jumping->GetFound());
  EXPECT_EQ(jumping->NodeIds().front(), CellId(4.0f, 0.5f));
  EXPECT_EQ(standing->NodeIds().front(), CellId(4.0f, 0.5f));
}

}  // namespace

namespace {

// A jump from x = -1.5 whose midpoint lies at x = 1.5 once gave an arc of NaN, and a walker
// along it vanished from the level.
TEST(JumpArc, AMidpointMirroringTheStartAboutZeroStillGivesTheParabola) {
  const Curve arc(3.0, {-1.5f, 0.0f}, {1.5f, 3.0f}, {4.5f, 0.0f});
  EXPECT_NEAR(arc.PositionAt(0.0).y, 0.0f, 1e-5f);
  EXPECT_NEAR(arc.PositionAt(1.5).x, 1.5f, 1e-5f);
  EXPECT_NEAR(arc.PositionAt(1.5).y, 3.0f, 1e-5f);
  EXPECT_NEAR(arc.PositionAt(3.0).y, 0.0f, 1e-5f);
}

}  // namespace

namespace {

// Planks across the whole grid at many slants: their edges split the quadtree down to single
// cells wherever they pass, and the map process takes about 25 s (minutes under a sanitizer).
void PlaceSlantedPlanks(NavSpaceC& space) {
  constexpr int kPlanks = 100;
  for (int i = 0; i < kPlanks; ++i) {
    const float f = static_cast<float>(i) / kPlanks;
    HandleC<NavOccC> plank = space.CreateOccluder({3, static_cast<uint32_t>(i)});
    plank->AddBox(3000.0f, 0.3f);
    plank->SetPosition({-1200.0f + 2400.0f * f, 0.0f});
    plank->SetRotation(0.2f + 2.7f * f);
    plank->Enable();
  }
}

// An area killed during a long rebuild used to wait for the whole build before it could go (a
// level its script had filled with shapes kept the program from ending for many minutes).
TEST(GroundRebuildStop, AMapThatGoesDuringItsRebuildStopsTheBuildThere) {
  auto space = std::make_unique<NavSpaceC>(0);
  space->Initialize();
  space->debugDraw = false;
  space->CreateBuffer<GroundNavC>("ground")->SetupSpace();
  space->RemapSpace("ground");  // the first build, of nothing, where it is asked for
  PlaceSlantedPlanks(*space);
  vptest::StdoutCapture out;
  const auto said = [&](const std::string& what) {
    StreamLockC lock(StreamMutex());  // the build's thread writes there too
    return out.Text().find(what) != std::string::npos;
  };
  space->RemapSpace("ground");
  ASSERT_TRUE(space->IsRemapping());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!said("starting map process") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(said("starting map process"));
  space.reset();
  EXPECT_FALSE(said("ending map process")) << "the build ran to its end before the map went";
  EXPECT_FALSE(said("building walk grid"));
}

}  // namespace
