// AI vision: which agents a vision cone sees. A cone sees an occluder when the occluder's bounding
// circle reaches the cone's quad (the rectangle fitted around the cone) and the share of its query
// circle in the shadows of the other occluders there is at most the threshold. The expected
// answers below are worked out by hand from those two rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "navigation/ai_space.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using AgentHandleC = AiSpaceC::AgentHandleC;

bool Has(const std::vector<HostIdC>& hosts, const HostIdC& host) {
  return std::any_of(hosts.begin(), hosts.end(), [&host](const HostIdC& h) {
    return h.uniqueId == host.uniqueId && h.index == host.index;
  });
}

std::vector<HostIdC> Sorted(std::vector<HostIdC> hosts) {
  std::sort(hosts.begin(), hosts.end(),
            [](const HostIdC& a, const HostIdC& b) { return a.uniqueId < b.uniqueId; });
  return hosts;
}

std::string Names(const std::vector<HostIdC>& hosts) {
  std::string text;
  for (const HostIdC& h : hosts)
    text += std::to_string(h.uniqueId) + "/" + std::to_string(h.index) + " ";
  return text;
}

struct ConeC {
  float x, y, angle, arc, range;
};

// An AI space as the area sets it up, with agents made the way scripts make them: the entity is
// placed and synced, the cone shaped through its light, the occluder given an outline and a query
// circle before the sync places it.
class AiVisionTest : public ::testing::Test {
 protected:
  AiVisionTest() {
    space.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    space.GetVisionSpace().SetDebugDraw(false);
  }

  // The agent of object `host` (its unique id and index).
  AgentHandleC& Agent(const HostIdC& host) {
    agents.push_back(space.CreateAgent(host));
    return agents.back();
  }
  AiEntityC& Entity(const AgentHandleC& agent) { return *agent.operator->()->entity.GetPtr(); }

  AgentHandleC& Viewer(const HostIdC& host, const ConeC& cone) {
    AgentHandleC& agent = Agent(host);
    space.EnableAgentVision(agent);
    LightC* light = Entity(agent).light.operator->();
    light->SetRange(cone.range);
    light->SetAngle(cone.angle);
    light->SetArcRange(cone.arc);
    Place(agent, cone.x, cone.y);
    return agent;
  }

  // An agent seen through a query circle of `radius`, with a box outline (casting shadows) when
  // `box` is not 0.
  AgentHandleC& Body(const HostIdC& host, float x, float y, float radius, float box = 0.0f) {
    AgentHandleC& agent = Agent(host);
    GiveBody(agent, radius, box);
    Place(agent, x, y);
    return agent;
  }
  void GiveBody(const AgentHandleC& agent, float radius, float box = 0.0f) {
    space.EnableAgentVisualOcclusion(agent);
    LightSpaceObjectC* occluder = Entity(agent).lightObject.operator->();
    if (box != 0.0f) occluder->AddBoxToInternal(box, box, 0.0f, 0.0f);
    occluder->SetQueryCircle(radius);
  }
  void Place(const AgentHandleC& agent, float x, float y) {
    Entity(agent).SetPosition(x, y);
    Entity(agent).SyncComponents();
  }

  std::vector<HostIdC> Seen(const AgentHandleC& viewer, float threshold) {
    std::vector<HostIdC> out{{999, 999}};  // stale content must go
    space.GetVisibleHostIdListFromEntity(out, viewer, threshold);
    return Sorted(out);
  }

  // The light space writes its set-up lines to the run's error log.
  vptest::ErrorLogCapture log;
  AiSpaceC space{2};
  std::vector<AgentHandleC> agents = [] {
    std::vector<AgentHandleC> v;
    v.reserve(64);  // handles stay where they are: tests keep references to them
    return v;
  }();
};

TEST_F(AiVisionTest, SeesWhatIsInViewAndNotWhatHidesInAnOccludersShadow) {
  // Eye at the origin looking along +x. The wall's 2 x 2 box spans x 9..11, so its shadow is the
  // wedge between the lines y = x / 9 and y = -x / 9 beyond x = 9.
  AgentHandleC& viewer = Viewer({100, 0}, {0.0f, 0.0f, 0.0f, 0.6f, 30.0f});
  const HostIdC wall{101, 1}, hidden{102, 2}, clear{103, 3}, half{104, 4};
  Body(wall, 10.0f, 0.0f, 1.0f, 2.0f);
  Body(hidden, 16.0f, 0.0f, 1.0f);  // 1.77 from either line: wholly in the shadow
  Body(clear, 10.0f, 5.0f, 1.0f);   // well above the wedge
  Body(half, 18.0f, 2.0f, 1.0f);    // centred on y = x / 9: half in the shadow
  space.UpdateVision();

  const struct {
    float threshold;
    std::vector<HostIdC> seen;
  } rows[] = {
      {-0.01f, {}},
      {0.0f, {wall, clear}},
      {0.45f, {wall, clear}},
      {0.55f, {wall, clear, half}},
      {0.99f, {wall, clear, half}},
      {1.0f, {wall, clear, half, hidden}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.threshold);
    EXPECT_EQ(Names(Seen(viewer, row.threshold)), Names(Sorted(row.seen)));
  }
}

TEST_F(AiVisionTest, AConeSeesWhatReachesTheQuadAroundIt) {
  // Every target is a query circle of radius 0.5 without outline, so its bounding radius is that
  // of the unit outline stand-in: sqrt(2) = 1.4142.
  //
  // Narrow cone (arc 0.5 < a quarter turn), eye at the origin, range 10: the quad runs from the eye
  // to the end of the axis, centre (5, 0), 10 long, 2 * 10 * sin 0.5 = 9.5885 across. A target is
  // seen while |x - 5| <= 6.4142 and |y| <= 6.2085, in the cone or not.
  //
  // Wide cone (arc 2.0), eye at (1000, 0): the quad starts behind the eye where the cone's edge
  // projects onto the axis, 10 cos 2.0 = -4.1615, and ends at the axis' end: centre
  // (1002.9193, 0), 14.1615 long, 20 across. Seen while |x - 1002.9193| <= 8.4949 and
  // |y| <= 11.4142.
  const struct {
    float x, y;
    bool seen;
    const char* why;
  } narrow[] = {
      {8.0f, 1.0f, true, "inside the cone"},
      {2.0f, 3.5f, true, "1.05 rad off the axis: outside the cone, inside its quad"},
      {9.0f, 6.0f, true, "just outside the cone's edge, within reach of the quad's side"},
      {9.0f, 6.5f, false, "just outside the cone's edge and beyond the quad's side"},
      {11.2f, 0.0f, true, "past the range, its circle still reaching the quad's end"},
      {11.6f, 0.0f, false, "past the range and the quad's end"},
      {-1.2f, 0.0f, true, "behind the eye, still reaching the quad"},
      {-1.6f, 0.0f, false, "behind the eye, out of reach"},
  };
  const struct {
    float x, y;
    bool seen;
    const char* why;
  } wide[] = {
      {995.0f, 0.0f, true, "straight behind the eye: outside the cone, inside its quad"},
      {994.2f, 0.0f, false, "further behind, beyond the quad's end"},
      {1000.0f, 11.0f, true, "inside the arc, past the range, reaching the quad's side"},
      {1000.0f, 11.8f, false, "inside the arc, beyond the quad's side"},
  };
  AgentHandleC& narrowEye = Viewer({1, 0}, {0.0f, 0.0f, 0.0f, 0.5f, 10.0f});
  AgentHandleC& wideEye = Viewer({2, 0}, {1000.0f, 0.0f, 0.0f, 2.0f, 10.0f});
  std::vector<HostIdC> narrowSeen, wideSeen;
  uint32_t next = 10;
  for (const auto& row : narrow) {
    const HostIdC host{next++, 0};
    Body(host, row.x, row.y, 0.5f);
    if (row.seen) narrowSeen.push_back(host);
  }
  for (const auto& row : wide) {
    const HostIdC host{next++, 0};
    Body(host, row.x, row.y, 0.5f);
    if (row.seen) wideSeen.push_back(host);
  }
  space.UpdateVision();

  const std::vector<HostIdC> narrowGot = Seen(narrowEye, 0.0f);
  const std::vector<HostIdC> wideGot = Seen(wideEye, 0.0f);
  for (std::size_t i = 0; i < std::size(narrow); ++i) {
    SCOPED_TRACE(narrow[i].why);
    EXPECT_EQ(Has(narrowGot, {uint32_t(10 + i), 0}), narrow[i].seen);
  }
  for (std::size_t i = 0; i < std::size(wide); ++i) {
    SCOPED_TRACE(wide[i].why);
    const HostIdC host{uint32_t(10 + std::size(narrow) + i), 0};
    EXPECT_EQ(Has(wideGot, host), wide[i].seen);
  }
  EXPECT_EQ(narrowGot.size(), narrowSeen.size());
  EXPECT_EQ(wideGot.size(), wideSeen.size());
}

TEST_F(AiVisionTest, AViewerSeesItsOwnOccluderUnlessConeAndOccluderShareAGroup) {
  for (int group : {0, 7}) {
    SCOPED_TRACE(group);
    AiSpaceC own(3);
    own.Initialize(-2048.0f, -2048.0f, 2048.0f, 2048.0f);
    own.GetVisionSpace().SetDebugDraw(false);
    AgentHandleC viewer = own.CreateAgent({50, 1});
    AgentHandleC other = own.CreateAgent({51, 2});
    for (const AgentHandleC* agent : {&viewer, &other}) {
      own.EnableAgentVisualOcclusion(*agent);
      (*agent)->entity->lightObject->SetQueryCircle(1.0f);
    }
    viewer->entity->lightObject->SetGroup(group);
    own.EnableAgentVision(viewer);
    LightC* cone = viewer->entity->light.operator->();
    cone->SetRange(30.0f);
    cone->SetArcRange(0.6f);
    cone->SetGroup(group);
    viewer->entity->SetPosition(0.0f, 0.0f);
    viewer->entity->SyncComponents();
    // In view, and with a box of its own that the viewer's occluder (no outline) cannot shade.
    other->entity->lightObject->AddBoxToInternal(2.0f, 2.0f, 0.0f, 0.0f);
    other->entity->SetPosition(10.0f, 0.0f);
    other->entity->SyncComponents();
    own.UpdateVision();

    std::vector<HostIdC> out;
    own.GetVisibleHostIdListFromEntity(out, viewer, 0.5f);
    const std::vector<HostIdC> expected =
        group == 0 ? std::vector<HostIdC>{{50, 1}, {51, 2}} : std::vector<HostIdC>{{51, 2}};
    EXPECT_EQ(Names(Sorted(out)), Names(expected));
    // The group keeps the viewer's occluder out of its cone, and only that one.
    EXPECT_EQ(cone->GetSpace().GetShapeCount(), group == 0 ? 2 : 1);
  }
}

TEST_F(AiVisionTest, VisionChangesOnlyAtAVisionUpdate) {
  AgentHandleC& viewer = Viewer({100, 0}, {0.0f, 0.0f, 0.0f, 0.6f, 30.0f});
  AgentHandleC& target = Body({101, 1}, 10.0f, 0.0f, 1.0f);
  EXPECT_TRUE(Seen(viewer, 1.0f).empty()) << "nothing gathered before the first update";

  space.UpdateVision();
  EXPECT_EQ(Names(Seen(viewer, 1.0f)), Names({{101, 1}}));

  Place(target, 10.0f, 25.0f);  // beside the quad, which is 33.9 across
  EXPECT_EQ(Names(Seen(viewer, 1.0f)), Names({{101, 1}})) << "the last update's answer stands";
  space.UpdateVision();
  EXPECT_TRUE(Seen(viewer, 1.0f).empty());

  // The cone turns towards it.
  Entity(viewer).light->SetAngle(1.5707964f);
  space.UpdateVision();
  EXPECT_EQ(Names(Seen(viewer, 1.0f)), Names({{101, 1}}));
}

TEST_F(AiVisionTest, QueriesWithoutAValidAgentOrConeLeaveTheListAsItWas) {
  AgentHandleC& blind = Agent({100, 0});
  AgentHandleC& gone = Viewer({101, 1}, {0.0f, 0.0f, 0.0f, 0.6f, 30.0f});
  AgentHandleC stale = gone;
  space.DeleteAgent(gone);
  const struct {
    const AgentHandleC* agent;
    const char* report;
  } rows[] = {
      {&blind, "did not have a valid vision zorvel."},
      {&stale, "was not valid"},
      {&gone, "was not valid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.report);
    vptest::StdoutCapture out;
    std::vector<HostIdC> list{{7, 7}};
    space.GetVisibleHostIdListFromEntity(list, *row.agent, 1.0f);
    EXPECT_EQ(Names(list), Names({{7, 7}}));
    if (kChecked) {
      EXPECT_EQ(out.Text(),
                std::string("ERROR: AiSpaceC::GetVisibleHostIdListFromEntity\n ai entity "
                            "passed to AiSpaceC::GetVisibleHostIdListFromEntity() ") +
                    row.report + "\n");
    }
  }
}

TEST_F(AiVisionTest, ASecondConeOrOccluderIsRefusedAndNoneIsMade) {
  AgentHandleC& agent = Agent({100, 0});
  space.EnableAgentVision(agent);
  space.EnableAgentVisualOcclusion(agent);
  const uint32_t lightId = Entity(agent).light.uniqueId;
  const uint32_t objectId = Entity(agent).lightObject.uniqueId;
  for (bool vision : {true, false}) {
    SCOPED_TRACE(vision);
    vptest::StdoutCapture out;
    if (vision) {
      space.EnableAgentVision(agent);
    } else {
      space.EnableAgentVisualOcclusion(agent);
    }
    // The entity stands for an object record and refuses as every object does.
    EXPECT_EQ(out.Text(), vptest::ErrorText("ObjectC::CheckSetRedundancy",
                                            " Object already had an instance of this zorvel! " +
                                                std::to_string(Entity(agent).uniqueId)));
  }
  EXPECT_EQ(space.GetVisionSpace().GetLightCache().GetNumAlive(), 1u);
  EXPECT_EQ(space.GetVisionSpace().GetLightObjectCache().GetNumAlive(), 1u);
  EXPECT_EQ(Entity(agent).light.uniqueId, lightId);
  EXPECT_EQ(Entity(agent).lightObject.uniqueId, objectId);
}

TEST_F(AiVisionTest, ConeAndOccluderCarryTheAgentsOwnIdentity) {
  AgentHandleC& agent = Agent({555, 9});
  space.EnableAgentVision(agent);
  space.EnableAgentVisualOcclusion(agent);
  const HostIdC self{agent->uniqueId, agent.index};
  EXPECT_EQ(agent->slotIndex, agent.index);
  EXPECT_EQ(Names({Entity(agent).light->GetHostIds()}), Names({self}));
  EXPECT_EQ(Names({Entity(agent).lightObject->GetHostIds()}), Names({self}));
  EXPECT_EQ(Names({agent->GetHostObject()}), Names({{555, 9}}));
}

TEST_F(AiVisionTest, DeletingAnAgentReleasesWhatItsEntityHolds) {
  RigidCollisionSpaceC& world = space.GetCollisionSpace();
  world.Initialize();
  AgentHandleC& viewer = Viewer({100, 0}, {0.0f, 0.0f, 0.0f, 0.6f, 30.0f});
  AgentHandleC& seen = Body({101, 1}, 10.0f, 0.0f, 1.0f);
  AgentHandleC& plain = Agent({102, 2});
  AiEntityC& seenEntity = Entity(seen);
  seenEntity.collisionShape = world.CreateBody(10.0f, 0.0f, 0.0f, 1.0f, 1.0f, 101, 1);
  seenEntity.collisionShape->AddBoxShape(1.0f, 1.0f, 0.5f, 0.5f);
  seenEntity.collisionShape->EnableCollisionDetectionAndResponse();
  space.UpdateVision();
  ASSERT_EQ(Seen(viewer, 1.0f).size(), 1u);
  ASSERT_TRUE(world.NearestPointQueryAny({10.0f, 0.0f}, 0.1f));

  LightSpaceC& vision = space.GetVisionSpace();
  space.DeleteAgent(plain);  // nothing but its slot
  EXPECT_EQ(space.GetAgentCache().GetNumAlive(), 2u);
  EXPECT_EQ(vision.GetLightCache().GetNumAlive(), 1u);
  EXPECT_EQ(vision.GetLightObjectCache().GetNumAlive(), 1u);

  space.DeleteAgent(seen);
  EXPECT_FALSE(seen.IsValid());
  EXPECT_EQ(vision.GetLightObjectCache().GetNumAlive(), 0u);
  EXPECT_FALSE(world.NearestPointQueryAny({10.0f, 0.0f}, 0.1f));
  EXPECT_TRUE(Seen(viewer, 1.0f).empty()) << "its occluder left the cone with it";

  space.DeleteAgent(viewer);
  EXPECT_EQ(vision.GetLightCache().GetNumAlive(), 0u);

  // A reused slot starts with an entity of its own, without the old one's components.
  AgentHandleC& reused = Agent({103, 3});
  EXPECT_TRUE(Entity(reused).uniqueId == reused->uniqueId);
  EXPECT_FALSE(Entity(reused).light.IsValid());
  EXPECT_FALSE(Entity(reused).lightObject.IsValid());
  EXPECT_TRUE(Entity(reused).collisionShape.IsNull());
}

}  // namespace
