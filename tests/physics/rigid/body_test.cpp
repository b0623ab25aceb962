/*
 * Unit tests for rbBody. They cover the defaults of new dynamic and static bodies, the two-step
 * basis transform and per-body gravity bases, velocity and position integration with clamping,
 * damping and bias, impulses, and the null checks on the proxy and basis setters. They also cover
 * the body's intrusive lists of shapes, constraints and arbiters. The constraint and arbiter lists
 * are wired by hand, so these tests check that traversal follows the links on the body's own side
 * of each shared node.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/body.h"
#include "physics/rigid/constraint.h"
#include "physics/rigid/shape.h"
#include "rigid_fixtures.h"

namespace {

// Rounds a double through float. Expectations need this because the transform rounds its dot
// products, so F(0.1) != 0.1.
double F(double d) { return (double)(float)d; }

TEST(RigidBody, NewDynamicAndStaticBodies) {
  // mInv and iInv are the reciprocals of the two arguments: 1/2 and 1/4.
  rbBody* body = rbBodyCreate(2.0, 4.0);
  EXPECT_EQ(body->rot, rbV(1, 0));
  EXPECT_EQ(body->mInv, 0.5);
  EXPECT_EQ(body->iInv, 0.25);
  EXPECT_EQ(body->vLimit, INFINITY);
  EXPECT_EQ(body->wLimit, INFINITY);
  EXPECT_EQ(body->responseProxy, nullptr);
  EXPECT_EQ(body->proxyBasisA.u, rbV(1, 0));
  EXPECT_EQ(body->gravityBasisB.v, rbV(0, 1));
  EXPECT_FALSE(body->hasGravityBasis);
  // A body fresh from creation, static or dynamic, counts as rogue.
  EXPECT_TRUE(rbBodyIsRogue(body));
  EXPECT_FALSE(rbBodyIsStatic(body));
  EXPECT_EQ(body->velocityFunc, rbBodyIntegrateVelocity);

  rbBody* ground = rbBodyCreateStatic();
  EXPECT_EQ(ground->mInv, 0.0);
  EXPECT_EQ(ground->iInv, 0.0);
  EXPECT_TRUE(rbBodyIsStatic(ground));
  EXPECT_TRUE(rbBodyIsRogue(ground));
  rbBodyDelete(body);
  rbBodyDelete(ground);
  // Deleting null must do nothing.
  rbBodyDelete(nullptr);
}

// The two dot products are rounded through single precision, exactly there and nowhere else.
TEST(RigidBody, BasisTransform) {
  struct Case {
    rbVec2 x;
    rbBasis A, B;
    rbVec2 expected;
  };
  const rbBasis id = rbBasisIdentity();
  const rbBasis quarter = {rbV(0, 1), rbV(-1, 0)};
  const rbBasis doubled = {rbV(2, 0), rbV(0, 2)};
  // The transform takes dot products of x with A's two vectors, rounds them to float, and then
  // rebuilds x'·B.u + y'·B.v. For example, (1, 0) against quarter gives (0·1 + 1·0... ) =
  // dot((1,0),(0,1)) = 0 and dot((1,0),(-1,0)) = -1, so the result is (0, -1). For (1, 1) with B =
  // quarter, the result is 1·(0,1) + 1·(-1,0) = (-1, 1).
  const Case cases[] = {
      {rbV(0.1, -19.6), id, id, rbV(F(0.1), F(-19.6))},
      {rbV(0, -19.6), quarter, id, rbV(F(-19.6), 0)},
      {rbV(1, 0), quarter, id, rbV(0, -1)},
      // B scales after the rounding: 2 * float(0.1), not float(0.2).
      {rbV(0.1, 0.3), id, doubled, rbV(2 * F(0.1), 2 * F(0.3))},
      {rbV(1, 1), id, quarter, rbV(-1, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(rbBasisTransform(c.x, c.A, c.B), c.expected) << c.x;
}

TEST(RigidBody, GravityBasisTurnsGravityForThisBodyAlone) {
  rbBody* body = rbBodyCreate(1.0, 1.0);
  const rbVec2 gravity = rbV(0, -19.6);
  rbBodySetGravityBasisA(body, rbV(0, 1), rbV(-1, 0));
  EXPECT_TRUE(body->hasGravityBasis);
  // The arguments are gravity, damping 1 and dt 1. The quarter basis turns gravity (0, -19.6) into
  // (-19.6, 0), rounded through float.
  body->velocityFunc(body, gravity, 1.0, 1.0);
  EXPECT_EQ(body->v, rbV(F(-19.6), 0));

  rbBodySetGravityBasisA(body, rbV(1, 0), rbV(0, 1));
  // Setting the identity basis clears the flag, so gravity is applied unrounded again (exactly
  // -19.6).
  EXPECT_FALSE(body->hasGravityBasis);
  body->v = rbV(0, 0);
  body->velocityFunc(body, gravity, 1.0, 1.0);
  EXPECT_EQ(body->v, rbV(0, -19.6));

  // A non-identity B sets the flag even when A is the identity.
  rbBodySetGravityBasisB(body, rbV(1, 0), rbV(0, -1));  // B alone also counts
  EXPECT_TRUE(body->hasGravityBasis);
  rbBodyDelete(body);
}

TEST(RigidBody, IntegrationClampsDampsAndSpendsTheBias) {
  rbBody* body = rbBodyCreate(2.0, 0.5);
  body->vLimit = 5.0;
  body->wLimit = 1.0;
  rbBodyAddForce(body, rbV(100, 0), rbV(0, 1));  // torque cross((0,1),(100,0)) = -100
  // With damping 1 and dt 0.1, the velocity change is ((0, -10) + (100, 0)·0.5)·0.1 = (5, -1),
  // length about 5.1, which is clamped to 5. The spin change is -100·2·0.1 = -2, which is clamped
  // to -1.
  rbBodyIntegrateVelocity(body, rbV(0, -10), 1.0, 0.1);
  EXPECT_NEAR(rbVecLength(body->v), 5.0, 1e-12);
  EXPECT_EQ(body->w, -1.0);
  EXPECT_EQ(body->f, rbV(100, 0));  // forces persist across steps

  body->v = rbV(1, 0);
  body->w = 0.5;
  rbBodyClearForces(body);
  // With no force or gravity, damping 0.5 and dt 1 halve both v and w.
  rbBodyIntegrateVelocity(body, rbV(0, 0), 0.5, 1.0);
  EXPECT_EQ(body->v, rbV(0.5, 0));
  EXPECT_EQ(body->w, 0.25);

  body->vBias = rbV(1, 1);
  body->wBias = 0.75;
  // The position change is (v + vBias)·dt = ((0.5, 0) + (1, 1))·2 = (3, 2). The angle change is
  // (0.25 + 0.75)·2 = 2. Both biases are zeroed afterwards.
  rbBodyIntegratePosition(body, 2.0);
  EXPECT_EQ(body->p, rbV(3, 2));
  EXPECT_EQ(body->a, 2.0);
  EXPECT_THAT(body->rot, VecNear(rbV(std::cos(2.0), std::sin(2.0)), 0));
  EXPECT_EQ(body->vBias, rbV(0, 0));
  EXPECT_EQ(body->wBias, 0.0);
  rbBodyDelete(body);
}

TEST(RigidBody, ImpulseReachesOnlyTheBody) {
  rbBody* body = rbBodyCreate(2.0, 4.0);
  rbBody* proxy = rbBodyCreate(1.0, 1.0);
  rbBodySetResponseProxy(body, proxy);
  // The change in v is j·mInv = (1, 0). The change in w is cross((0,1),(2,0))·iInv = -2·0.25 =
  // -0.5. The proxy is left untouched.
  rbBodyAddImpulse(body, rbV(2, 0), rbV(0, 1));
  EXPECT_EQ(body->v, rbV(1, 0));
  EXPECT_EQ(body->w, -0.5);
  EXPECT_EQ(proxy->v, rbV(0, 0));
  EXPECT_EQ(proxy->w, 0.0);
  rbBodyResetResponseProxy(body);
  EXPECT_EQ(body->responseProxy, nullptr);
  rbBodyDelete(body);
  rbBodyDelete(proxy);
}

TEST(RigidBody, ProxyAndBasisSettersRefuseANullBody) {
  struct Case {
    std::function<void()> call;
    std::string name;
  };
  const rbVec2 u = rbV(0, 1), v = rbV(1, 0);
  const Case cases[] = {
      {[] { rbBodySetResponseProxy(nullptr, nullptr); }, "rbBodySetResponseProxy - body"},
      {[] { rbBodyResetResponseProxy(nullptr); }, "rbBodyResetResponseProxy"},
      {[] { rbBodySetIsProxy(nullptr, true); }, "rbBodySetIsProxy"},
      {[&] { rbBodySetResponseProxyBasisA(nullptr, u, v); }, "rbBodySetResponseProxyBasisA"},
      {[&] { rbBodySetResponseProxyBasisB(nullptr, u, v); }, "rbBodySetResponseProxyBasisB"},
      {[&] { rbBodySetGravityBasisA(nullptr, u, v); }, "rbBodySetGravityBasisA"},
      {[&] { rbBodySetGravityBasisB(nullptr, u, v); }, "rbBodySetGravityBasisB"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.call();
    // Flushing makes sure the printed line has reached the captured stream before it is read back.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: called " + c.name + " passing in a NULL! \n");
  }
}

TEST(RigidBody, ProxySettersStoreWithoutWaking) {
  rbBody* body = rbBodyCreate(1.0, 1.0);
  rbBodySetIsProxy(body, true);
  rbBodySetResponseProxyBasisA(body, rbV(0, 1), rbV(-1, 0));
  rbBodySetResponseProxyBasisB(body, rbV(2, 0), rbV(0, 2));
  // Storing the flag and the two proxy bases leaves the gravity flag alone.
  EXPECT_EQ(body->isProxy, 1);
  EXPECT_EQ(body->proxyBasisA.v, rbV(-1, 0));
  EXPECT_EQ(body->proxyBasisB.u, rbV(2, 0));
  EXPECT_FALSE(body->hasGravityBasis);  // proxy bases never touch gravity
  rbBodyDelete(body);
}

TEST(RigidBody, ShapeListLinksAtTheFront) {
  rbBody* body = rbBodyCreate(1.0, 1.0);
  rbShape* s[3];
  for (rbShape*& shape : s) {
    shape = rigidtest::UnitCircle(body);
    // Each shape is linked at the front, so the list reads s2, s1, s0.
    rbBodyLinkShape(body, shape);
  }
  EXPECT_EQ(body->shapeList, s[2]);
  EXPECT_EQ(s[2]->next, s[1]);
  EXPECT_EQ(s[0]->prev, s[1]);
  rbBodyUnlinkShape(body, s[1]);  // middle
  EXPECT_EQ(s[2]->next, s[0]);
  EXPECT_EQ(s[0]->prev, s[2]);
  // Unlinking joins the neighbours together and clears the removed shape's own link.
  EXPECT_EQ(s[1]->next, nullptr);
  rbBodyUnlinkShape(body, s[2]);  // head
  EXPECT_EQ(body->shapeList, s[0]);
  EXPECT_EQ(s[0]->prev, nullptr);
  for (rbShape* shape : s) rbShapeDelete(shape);
  rbBodyDelete(body);
}

// A constraint sits in two lists at once; unlinking from one body follows that body's links.
TEST(RigidBody, UnlinkConstraintFollowsThisBodysLinks) {
  rbBody* a = rbBodyCreate(1, 1);
  rbBody* b = rbBodyCreate(1, 1);
  rbConstraint c1{}, c2{}, c3{};
  c1.a = a;
  c1.b = b;  // in both lists
  c2.a = b;
  c2.b = a;  // a is its second body
  c3.a = a;
  c3.b = b;
  a->constraintList = &c3;
  c3.nextA = &c2;
  c2.nextB = &c1;
  b->constraintList = &c1;
  // a's list runs c3 → c2 → c1. From c3 it follows nextA because c3.a is a, and from c2 it follows
  // nextB because c2.b is a. Removing c2 therefore puts c2.nextB into c3.nextA.
  rbBodyUnlinkConstraint(a, &c2);
  EXPECT_EQ(c3.nextA, &c1);
  rbBodyUnlinkConstraint(a, &c3);
  EXPECT_EQ(a->constraintList, &c1);
  // A constraint that is not in the list leaves the head as it was, and b's list is never touched.
  rbBodyUnlinkConstraint(a, &c2);  // absent: unchanged
  EXPECT_EQ(a->constraintList, &c1);
  EXPECT_EQ(b->constraintList, &c1);
  rbBodyDelete(a);
  rbBodyDelete(b);
}

// Records each arbiter together with the swapped value it had at the moment it was visited.
void RecordArbiter(rbBody*, rbArbiter* arb, void* data) {
  ((std::vector<std::pair<rbArbiter*, int>>*)data)->push_back({arb, arb->swapped});
}

TEST(RigidBody, ForEachArbiterReadsFromThisBodysSide) {
  rbBody* a = rbBodyCreate(1, 1);
  rbBody* b = rbBodyCreate(1, 1);
  rbArbiter first{}, second{};
  first.bodyA = a;
  first.bodyB = b;
  second.bodyA = b;
  second.bodyB = a;
  a->arbiterList = &first;
  first.threadA.next = &second;
  second.threadB.prev = &first;
  std::vector<std::pair<rbArbiter*, int>> seen;
  // a is bodyA of first and bodyB of second, so the walk reports swapped 0 and then 1. Each
  // arbiter's swapped value reflects which side a is on.
  rbBodyForEachArbiter(a, RecordArbiter, &seen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(&first, 0));
  EXPECT_EQ(seen[1], std::make_pair(&second, 1));
  rbBodyDelete(a);
  rbBodyDelete(b);
}

}  // namespace
