// The navigation space's registry and components: maps by name, agents and their requests, the
// request pass's warning, zones answering point queries, and occluders' bodies.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "nav_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using navtest::NavFixture;

// A second buffer under a name already in use is refused with a null ref and an error line; the
// lookup still returns the fixture's `ground`, and a new agent on that name binds to the first
// map, so a clash leaves the registry exactly as it was.
TEST_F(NavFixture, DuplicateMapNameIsRefusedAndTheFirstMapKept) {
  vptest::StdoutCapture out;
  EXPECT_TRUE(space.CreateBuffer<GroundNavC>("ground").IsNull());
  EXPECT_NE(out.Text().find("ERROR: NavSpace already had buffer named: ground\n"),
            std::string::npos);
  EXPECT_EQ(space.GetBuffer("ground").GetPtr(), ground);
  RefC<NavAgentBaseC> agent = space.CreateAgent("ground", {1, 2});
  ASSERT_FALSE(agent.IsNull());
  EXPECT_EQ(agent->GetMap().GetPtr(), ground);
}

// Both an agent request and a remap on a name with no buffer fail without touching the registered
// map; `ground` gains no agent.
TEST_F(NavFixture, UnknownMapNamesAreReportedAndChangeNothing) {
  vptest::StdoutCapture out;
  EXPECT_TRUE(space.CreateAgent("air", {1, 2}).IsNull());
  space.RemapSpace("air");
  const std::string text = out.Text();
  EXPECT_EQ(ground->Agents().size(), 0u);
  // The diagnostic text is compared only when `kChecked` holds; in other builds the test checks
  // just that nothing changed.
  if (kChecked) {
    EXPECT_NE(text.find("NavSpaceC::CreateAgent\ncannot create agent of type: air. No buffer of "
                        "this name exists"),
              std::string::npos);
    EXPECT_NE(text.find("NavSpaceC::RemapSpace\ncannot create agent of type: air"),
              std::string::npos);
  }
}

// Each call yields an agent with its own `uniqueId`, copies the host pair ({11, 4} here) into
// `hostUniqueId` and `hostObjectIndex`, and is stored in the map's agent table keyed by that
// `uniqueId`.
TEST_F(NavFixture, AgentsAreClonedFromThePrototypeWithTheirHostIds) {
  RefC<NavAgentBaseC> a = space.CreateAgent("ground", {11, 4});
  RefC<NavAgentBaseC> b = space.CreateAgent("ground", {12, 5});
  ASSERT_FALSE(a.IsNull());
  ASSERT_FALSE(b.IsNull());
  EXPECT_NE(a->uniqueId, b->uniqueId);
  EXPECT_EQ(a->hostUniqueId, 11);
  EXPECT_EQ(a->hostObjectIndex, 4);
  // The cast succeeding shows the ground buffer hands out agents of the concrete `GroundAgentC`
  // type behind the base ref.
  EXPECT_FALSE(a.Cast<GroundAgentC>().IsNull());
  EXPECT_EQ(ground->Agents().size(), 2u);
  EXPECT_EQ(ground->Agents().count(a->uniqueId), 1u);
}

// Ids are counted per agent: `agent` gets 1 and 2 and `other` also starts at 1; a null id pointer
// still files the request, which takes the next id, 3, and can be fetched by it.
TEST_F(NavFixture, RequestIdsCountFromOnePerAgentAndAnEmptyIdReferenceStillMakesTheRequest) {
  RefC<GroundAgentC> agent = Agent();
  RefC<GroundAgentC> other = Agent();
  unsigned int first = 0;
  unsigned int second = 0;
  unsigned int otherFirst = 0;
  NavPathRefC p1 = agent->PushRequest({0, 0}, {1, 0}, &first);
  NavPathRefC p2 = agent->PushRequest({0, 0}, {2, 0}, &second);
  other->PushRequest({0, 0}, {3, 0}, &otherFirst);
  GroundPathRefC p3 = agent->CreatePathRequest({0, 0}, {4, 0}, nullptr);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(otherFirst, 1u);
  ASSERT_NE(p3, nullptr);
  EXPECT_EQ(agent->GetNumRequests(), 3u);
  EXPECT_EQ(agent->GetBaseRequestWithId(3), p3);
  EXPECT_EQ(p3->Request().goal.x, 4.0f);
  // Before any pass runs, the request's `startNode` stays -1 and the path reads as unprocessed.
  EXPECT_EQ(p3->Request().startNode, -1);
  EXPECT_FALSE(p1->GetIsProcessed());

  vptest::StdoutCapture out;
  // An id the agent never issued returns null; the error text is checked only in checked builds.
  EXPECT_EQ(agent->GetBaseRequestWithId(9), nullptr);
  if (kChecked) {
    EXPECT_NE(out.Text().find("GroundAgentC::GetBaseRequestWithId\n cannot find path for id: 9"),
              std::string::npos);
  }
}

// A request with `cleanUp` set leaves the agent's table at the next `UpdateBuffers`, leaving only
// id 1, while a caller's shared reference keeps the path object itself alive.
TEST_F(NavFixture, MarkedRequestsAreDroppedAtTheNextPassButHoldersKeepTheirPath) {
  RefC<GroundAgentC> agent = Agent();
  NavPathRefC kept = agent->PushRequest({0, 0}, {1, 0}, nullptr);
  NavPathRefC dropped = agent->PushRequest({0, 0}, {1, 0}, nullptr);
  // The weak pointer observes without owning, so its expiry after the reset shows no other owner
  // was left.
  std::weak_ptr<NavPathC> watch = dropped;
  dropped->cleanUp = 1;
  space.UpdateBuffers();
  EXPECT_EQ(agent->GetNumRequests(), 1u);
  EXPECT_EQ(agent->Requests().begin()->first, 1u);
  // The script's share still reads a live path; releasing it frees the path.
  EXPECT_EQ(dropped->checkValue, kPathCheckLive);
  dropped.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(kept->checkValue, kPathCheckLive);
}

// `DeleteAgent` nulls the caller's ref, empties the map's agent table and drops the agent's
// requests: one seen only through a weak pointer is freed, one still held stays live.
TEST_F(NavFixture, DeletingAnAgentFreesItsPendingRequestsAndWarnsOnce) {
  RefC<NavAgentBaseC> agent = space.CreateAgent("ground", {1, 1});
  // Only the agent owns this request, so its expiry proves deletion released it.
  std::weak_ptr<NavPathC> pending = agent->PushRequest({0, 0}, {5, 0}, nullptr);
  NavPathRefC held = agent->PushRequest({0, 0}, {6, 0}, nullptr);
  vptest::StdoutCapture out;
  space.DeleteAgent(agent);
  EXPECT_TRUE(agent.IsNull());
  EXPECT_TRUE(ground->Agents().empty());
  EXPECT_TRUE(pending.expired());
  EXPECT_EQ(held->checkValue, kPathCheckLive);  // shared, so never dangling
  const std::string text = out.Text();
  const auto warning = text.find("WARNING: implement GroundAgentC::Release()");
  EXPECT_NE(warning, std::string::npos);
  // Searching again from one past the first hit requires that the release warning appears exactly
  // once.
  EXPECT_EQ(text.find("WARNING: implement GroundAgentC::Release()", warning + 1),
            std::string::npos);
}

// The cached-path count is summed over all agents of the map and the threshold is strict: 1000 +
// 1000 = 2000 print nothing, the 2001st request prints the warning, and the count is unchanged on
// the next pass, so the warning repeats on each pass.
TEST_F(NavFixture, CachedRequestWarningStartsAbove2000) {
  RefC<GroundAgentC> a = Agent();
  RefC<GroundAgentC> b = Agent();
  for (int i = 0; i < 1000; ++i) a->PushRequest({0, 0}, {1, 0}, nullptr);
  for (int i = 0; i < 1000; ++i) b->PushRequest({0, 0}, {1, 0}, nullptr);
  vptest::StdoutCapture out;
  ground->ProcessRequests();
  EXPECT_EQ(out.Text().find("TOO DAMN HIGH"), std::string::npos);
  b->PushRequest({0, 0}, {1, 0}, nullptr);
  ground->ProcessRequests();
  ground->ProcessRequests();
  const std::string text = out.Text();
  const auto first = text.find("total paths cached is TOO DAMN HIGH: 2001\n");
  ASSERT_NE(first, std::string::npos);
  // A second hit after the first means one warning per pass, not a one-time notice.
  EXPECT_NE(text.find("total paths cached is TOO DAMN HIGH: 2001\n", first + 1), std::string::npos);
}

// The fixture's map has had no remap, so it holds fewer than two nodes; `UpdateBuffers` is silent
// while it has no agents, then prints the warning on every call once one exists, and the request
// stays unprocessed.
TEST_F(NavFixture, AnEmptyMapWarnsEveryFrameOnlyWhileItHasAgents) {
  vptest::StdoutCapture out;
  space.UpdateBuffers();
  EXPECT_EQ(out.Text(), "");
  RefC<GroundAgentC> agent = Agent();
  NavPathRefC path = agent->PushRequest({0, 0}, {1, 0}, nullptr);
  space.UpdateBuffers();
  space.UpdateBuffers();
  const std::string warning =
      "WARNING: nav space \"ground\" has no valid map (less than 2 nodes), but does have agents\n";
  // An exact match: two calls give two copies and nothing else.
  EXPECT_EQ(out.Text(), warning + warning);
  EXPECT_FALSE(path->GetIsProcessed());
}

// ---- Zones -------------------------------------------------------------------------------------

struct ZoneCaseC {
  const char* name;
  Vector2 point;
  // Query radius: a zone counts when depth plus radius is above zero, so a point on the edge needs
  // a radius above 0.
  float radius;
  std::vector<int32_t> ids;
  // Expected signed depths, paired with `ids` by position and listed in ascending id order; a
  // negative depth means the point is outside the edge.
  std::vector<float> depths;
};

TEST_F(NavFixture, ZonesAnswerPointQueriesAtAndJustInsideTheirEdges) {
  // Zone 5: 4 by 2 centred on (10, 5); zone 6: 2 by 2 centred on (12, 5), overlapping it.
  HandleC<NavZoneC> a = space.CreateZone({1, 0});
  a->AddBox(4.0f, 2.0f);
  a->SetPosition({10.0f, 5.0f});
  a->Enable();
  a->zoneId = 5;
  HandleC<NavZoneC> b = space.CreateZone({2, 0});
  b->AddBox(2.0f, 2.0f);
  b->SetPosition({12.0f, 5.0f});
  b->Enable();
  b->zoneId = 6;
  // (8, 5) has depth 0, so it is found with radius 0.1 and missed with radius 0; (7.95, 5) has
  // depth -0.05, within radius 0.1.
  const ZoneCaseC cases[] = {
      {"far outside", {30.0f, 5.0f}, 0.5f, {}, {}},
      {"just inside the left edge", {8.01f, 5.0f}, 0.0f, {5}, {0.01f}},
      {"on the left edge, radius 0", {8.0f, 5.0f}, 0.0f, {}, {}},
      {"on the left edge, radius 0.1", {8.0f, 5.0f}, 0.1f, {5}, {0.0f}},
      {"0.05 outside, radius 0.1", {7.95f, 5.0f}, 0.1f, {5}, {-0.05f}},
      {"inside both", {11.5f, 5.5f}, 0.0f, {5, 6}, {0.5f, 0.5f}},
  };
  for (const ZoneCaseC& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> ids;
    std::vector<float> depths;
    space.ZonePointQuery(c.point, c.radius, ids, depths);
    // The two outputs are parallel arrays; each depth belongs to the id at the same index.
    ASSERT_EQ(ids.size(), depths.size());
    std::vector<std::pair<int32_t, float>> found;
    for (std::size_t i = 0; i < ids.size(); ++i) found.emplace_back(ids[i], depths[i]);
    // Sorting the pairs makes the check independent of the order zones are reported in, while each
    // depth stays with its id.
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), c.ids.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].first, c.ids[i]);
      EXPECT_NEAR(found[i].second, c.depths[i], 1e-4f);
    }
  }
  space.DeleteZone(a);
  space.DeleteZone(b);
}

// A zone whose `zoneId` was never set is reported as 0 by the query; after `DeleteZone` its handle
// is invalid and the query finds nothing.
TEST_F(NavFixture, ANewZoneReportsIdZeroAndADeletedOneIsGoneFromItsWorld) {
  HandleC<NavZoneC> zone = space.CreateZone({3, 1});
  zone->AddBox(2.0f, 2.0f);
  zone->Enable();
  EXPECT_EQ(zone->hostUniqueId, 3);
  EXPECT_EQ(zone->hostObjectIndex, 1);
  int32_t h1 = 0;
  int32_t h2 = 0;
  // The collision shape carries the zone's own `uniqueId` and handle index, not the host pair,
  // which stays on the zone.
  zone->GetCollisionShape()->GetHostIds(h1, h2);
  EXPECT_EQ(static_cast<uint32_t>(h1), zone->uniqueId);
  EXPECT_EQ(static_cast<uint32_t>(h2), zone.index);
  std::vector<int32_t> ids;
  std::vector<float> depths;
  space.ZonePointQuery({0, 0}, 0.0f, ids, depths);
  EXPECT_EQ(ids, std::vector<int32_t>{0});

  space.DeleteZone(zone);
  EXPECT_FALSE(zone.IsValid());
  // Cleared so the final check sees only the second query's results.
  ids.clear();
  depths.clear();
  space.ZonePointQuery({0, 0}, 0.0f, ids, depths);
  EXPECT_TRUE(ids.empty());
}

}  // namespace
