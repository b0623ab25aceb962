/*
 * Checks the narrow-phase pair collider against placed shape pairs. Each case builds both shapes
 * from factory functions at given positions through Placed fixtures and calls rbCollidePair into a
 * buffer of RB_MAX_CONTACTS_PER_ARBITER contacts. It then compares each contact's point, normal,
 * depth, id and accumulated impulse. Two further tests check that ids survive a small move and
 * that the collider writes at most four contacts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "physics/rigid/collide_internal.h"
#include "rigid_fixtures.h"

namespace {

using namespace rigidtest;

rbShape* Circle2(rbBody* body) { return rbCircleShapeCreate(body, 2.0, rbV(0, 0)); }
rbShape* ShortSegment(rbBody* body) { return rbSegShapeCreate(body, rbV(-2, 0), rbV(0, 0), 0.5); }
rbShape* Plank(rbBody* body) { return rbBoxShapeCreate(body, 4, 1); }
rbShape* Post(rbBody* body) { return rbBoxShapeCreate(body, 1, 4); }

enum Owner { None, OfA, OfB };  // whose vertex (or segment end) the contact id names

struct Expected {
  rbVec2 p;
  rbVec2 n;
  double depth;
  Owner owner;
  int index;
};

struct Case {
  const char* what;
  rbShape* (*makeA)(rbBody*);
  rbVec2 pa;
  rbShape* (*makeB)(rbBody*);
  rbVec2 pb;
  std::vector<Expected> contacts;
};

// Each component of a unit vector at 45 degrees, used for the diagonal normals below.
const double kHalfRoot2 = std::sqrt(0.5);

TEST(RigidCollide, PairsTable) {
  // The segment's end cap is centred on (0, 0) with radius 0.5, and the box corner lies on the
  // diagonal at distance sqrt(0.08), that is (0.2, 0.2). The contact point is the midpoint of the
  // cap surface and the corner, and the depth is sqrt(0.08) - 0.5, about -0.217.
  const double capPoint = (0.5 + std::sqrt(0.08)) / 2 * kHalfRoot2;
  // The circle has radius 1 and the corner is sqrt(0.5) from its centre along the diagonal. The
  // point lies midway between the circle surface and the corner, and the depth is sqrt(0.5) - 1.
  const double cornerPoint = (1 + std::sqrt(0.5)) / 2 * kHalfRoot2;
  const Case cases[] = {
      {"overlapping circles",
       UnitCircle,
       rbV(0, 0),
       UnitCircle,
       rbV(1.5, 0),
       {{rbV(0.75, 0), rbV(1, 0), -0.5, None, 0}}},
      {"circles exactly touching", UnitCircle, rbV(0, 0), UnitCircle, rbV(2, 0), {}},
      {"coincident circles",
       UnitCircle,
       rbV(3, 3),
       Circle2,
       rbV(3, 3),
       {{rbV(3, 3), rbV(1, 0), -3, None, 0}}},
      {"circle on a thick segment",
       UnitCircle,
       rbV(0, 1.2),
       ThickSegment,
       rbV(0, 0),
       {{rbV(0, 0.35), rbV(0, -1), -0.3, None, 0}}},
      {"circle at a segment's rounded end",
       UnitCircle,
       rbV(3, 0),
       ThickSegment,
       rbV(0, 0),
       {{rbV(2.25, 0), rbV(-1, 0), -0.5, None, 0}}},
      {"circle clear of a segment", UnitCircle, rbV(0, 1.5), ThickSegment, rbV(0, 0), {}},
      {"circle resting on a box's top face",
       UnitCircle,
       rbV(0, 2.5),
       Box2x4,
       rbV(0, 0),
       {{rbV(0, 1.75), rbV(0, -1), -0.5, None, 0}}},
      {"circle near a box's corner",
       UnitCircle,
       rbV(1.5, 2.5),
       Box2x4,
       rbV(0, 0),
       {{rbV(1.5 - cornerPoint, 2.5 - cornerPoint), rbV(-kHalfRoot2, -kHalfRoot2),
         std::sqrt(0.5) - 1, None, 0}}},
      {"circle clear of a box", UnitCircle, rbV(0, 3.5), Box2x4, rbV(0, 0), {}},
      {"box resting on a thick segment",
       ThickSegment,
       rbV(0, 0),
       Box2,
       rbV(0, 1.3),
       {{rbV(-1, 0.3), rbV(0, 1), -0.2, OfB, 0}, {rbV(1, 0.3), rbV(0, 1), -0.2, OfB, 3}}},
      {"box corner against a segment's end",
       ShortSegment,
       rbV(0, 0),
       Box2,
       rbV(1.2, 1.2),
       {{rbV(capPoint, capPoint), rbV(kHalfRoot2, kHalfRoot2), std::sqrt(0.08) - 0.5, None, 0}}},
      {"crossing segments", ThickSegment, rbV(0, 0), ThickSegment, rbV(0.5, 0.2), {}},
      {"boxes stacked flat",
       Box2,
       rbV(0, 0),
       Box2,
       rbV(0.5, 1.8),
       {{rbV(1, 1), rbV(0, 1), -0.2, OfA, 2}, {rbV(-0.5, 0.8), rbV(0, 1), -0.2, OfB, 0}}},
      {"boxes side by side", Box2, rbV(0, 0), Box2, rbV(2.5, 0), {}},
      // No vertex of either lies inside the other: only the planes facing the other box count.
      {"plank crossing a post",
       Plank,
       rbV(0, 0),
       Post,
       rbV(0, 0),
       {{rbV(2, 0.5), rbV(1, 0), -2.5, OfA, 2}, {rbV(2, -0.5), rbV(1, 0), -2.5, OfA, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed a(c.makeA, c.pa);
    Placed b(c.makeB, c.pb);
    // The count must match exactly before any field is compared, so an extra or missing contact
    // fails the case.
    rbSolverContact contacts[RB_MAX_CONTACTS_PER_ARBITER];
    int count = rbCollidePair(a.shape, b.shape, contacts);
    ASSERT_EQ(count, (int)c.contacts.size());
    for (int i = 0; i < count; i++) {
      const Expected& e = c.contacts[i];
      EXPECT_THAT(contacts[i].p, VecNear(e.p, 1e-12)) << i;
      EXPECT_THAT(contacts[i].n, VecNear(e.n, 1e-12)) << i;
      EXPECT_NEAR(contacts[i].dist, e.depth, 1e-12) << i;
      // Contacts with no owner must carry id 0. Otherwise the id is the pair hash of the owning
      // shape's id and the vertex index.
      rbHashValue id = e.owner == None
                           ? 0
                           : rbPairHash((e.owner == OfA ? a : b).shape->id, (rbHashValue)e.index);
      EXPECT_EQ(contacts[i].id, id) << i;
      // A freshly collided contact starts with no accumulated normal impulse.
      EXPECT_EQ(contacts[i].jnAcc, 0.0);
    }
  }
}

// Resting contacts keep their ids while the same vertices touch, which is what lets the solver
// carry impulses from step to step.
TEST(RigidCollide, IdsStayWhileTheSameFeaturesTouch) {
  Placed lower(Box2, rbV(0, 0));
  Placed upper(Box2, rbV(0.5, 1.8));
  rbSolverContact first[4], later[4];
  ASSERT_EQ(rbCollidePair(lower.shape, upper.shape, first), 2);
  // The upper box shifts slightly but keeps resting on the same features, so both ids must repeat.
  upper.MoveTo(rbV(0.52, 1.79), 0.01);
  ASSERT_EQ(rbCollidePair(lower.shape, upper.shape, later), 2);
  EXPECT_EQ(later[0].id, first[0].id);
  EXPECT_EQ(later[1].id, first[1].id);
  // The two contacts must have distinct ids so that each can be matched on its own in the next
  // step.
  EXPECT_NE(first[0].id, first[1].id);
}

// Two coincident boxes offer eight vertex contacts; past the fourth each overwrites the last slot.
TEST(RigidCollide, AFifthContactOverwritesTheFourth) {
  Placed a(Box2, rbV(0, 0));
  Placed b(Box2, rbV(0, 0));
  rbSolverContact contacts[RB_MAX_CONTACTS_PER_ARBITER + 1];
  // A sentinel one past the maximum; if it is unchanged, nothing was written beyond four contacts.
  contacts[4].id = 12345;  // must stay untouched
  ASSERT_EQ(rbCollidePair(a.shape, b.shape, contacts), 4);
  // Slots 0 to 2 keep a's first three vertices. Slot 3 ends with b's vertex 3, the last contact
  // offered.
  for (int i = 0; i < 3; i++) EXPECT_EQ(contacts[i].id, rbPairHash(a.shape->id, (rbHashValue)i));
  EXPECT_EQ(contacts[3].id, rbPairHash(b.shape->id, 3));
  EXPECT_EQ(contacts[4].id, 12345u);
}

}  // namespace
