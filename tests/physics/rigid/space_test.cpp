/*
 * Checks the space's bookkeeping: its defaults, which broadphase index a shape joins, per-body
 * constraint lists, switching both indexes to the spatial hash, and reindexing after bodies move.
 * It also checks the preconditions that end the process on misuse. Scenes come from Scene, and
 * Inert builds constraints that take part in membership only. Each death case runs its action in a
 * child process and matches the sink's report through the Source label, so both the message and
 * the failed-condition text must stay exactly as they are.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "physics/rigid/bounds_tree_internal.h"
#include "physics/rigid/grid_hash_internal.h"
#include "physics/rigid/space.h"
#include "rigid_fixtures.h"
#include "tests/support/space_fixtures.h"

namespace {

using rigidtest::AbortReport;
using rigidtest::Scene;

// The slop is compared at full double precision, while the bias is compared only after rounding to
// float. The static body lives in the space's own storage, the active index uses the static index
// as its partner, and the type pair 3, 4 in a fresh scene gets the built-in handler. Deleting a
// null space must simply return.
TEST(RigidSpace, Defaults) {
  Scene scene;
  rbSpace* space = scene.space;
  EXPECT_EQ(space->iterations, 10);
  EXPECT_EQ(space->gravity, rbV(0, 0));
  EXPECT_EQ(space->damping, 1.0);
  EXPECT_EQ(space->idleSpeedThreshold, 0.0);
  EXPECT_EQ(space->sleepTimeThreshold, INFINITY);
  EXPECT_EQ(space->collisionSlop, 0.10000000149011612);
  EXPECT_EQ((float)space->collisionBias, 0.0017970074f);
  EXPECT_EQ(space->collisionPersistence, 3u);
  EXPECT_EQ(space->staticBody, &space->staticBodyStorage);
  EXPECT_TRUE(rbBodyIsStatic(space->staticBody));
  EXPECT_EQ(space->staticShapes->klass, rbBoundsTreeGetOps());
  EXPECT_EQ(space->activeShapes->staticIndex, space->staticShapes);
  EXPECT_EQ(rbSpaceFindPairHandler(space, 3, 4), &rbBuiltinPairHandler);
  rbSpaceDelete(nullptr);
}

// Which index a shape lands in decides whether it moves and what it collides with.
TEST(RigidSpace, ShapesGoToTheIndexOfTheirBody) {
  Scene scene;
  rbSpace* space = scene.space;
  rbBody* body = scene.Body(1, 1, rbV(3, 4));
  rbShape* ball = scene.Add(rbCircleShapeCreate(body, 1, rbV(0, 0)));
  rbShape* ground = scene.Ground();
  // A shape on a dynamic body goes only into the active index; one on the static body goes into
  // the static index.
  EXPECT_TRUE(rbBroadphaseContains(space->activeShapes, ball, ball->id));
  EXPECT_FALSE(rbBroadphaseContains(space->staticShapes, ball, ball->id));
  EXPECT_TRUE(rbBroadphaseContains(space->staticShapes, ground, ground->id));
  EXPECT_EQ(ball->bounds.l, 2.0);  // refreshed from the body on insertion
  EXPECT_EQ(body->shapeList, ball);
  EXPECT_TRUE(rbSpaceContainsShape(space, ball));

  // Detaching the shapes empties both indexes and unlinks each shape from its body and space.
  // Detaching the body afterwards leaves it in no space, which rbBodyIsRogue reports.
  rbSpaceDetachShape(space, ball);
  rbSpaceDetachShape(space, ground);
  EXPECT_EQ(rbBroadphaseCount(space->activeShapes), 0);
  EXPECT_EQ(rbBroadphaseCount(space->staticShapes), 0);
  EXPECT_EQ(body->shapeList, nullptr);
  EXPECT_EQ(ball->space, nullptr);
  rbSpaceDetachBody(space, body);
  EXPECT_TRUE(rbBodyIsRogue(body));
  EXPECT_EQ(space->bodies->count, 0);
}

static void NoStep(rbConstraint*, double) {}
static void NoReapply(rbConstraint*, double) {}
static void NoSolve(rbConstraint*) {}
static double NoImpulse(rbConstraint*) { return 0.0; }
// Operation table for Inert: every entry does nothing and the impulse is always zero, so such a
// constraint changes no motion.
const rbConstraintKindOps kInertOps = {NoStep, NoReapply, NoSolve, NoImpulse};
// A constraint that does nothing, for membership.
rbConstraint Inert(rbBody* a, rbBody* b) {
  // Zero-initialised, so the space and the per-body list links start empty. The bodies keep the
  // address of the inserted value, so the caller must keep it alive while it is in the space.
  rbConstraint c = {};
  c.klass = &kInertOps;
  c.a = a;
  c.b = b;
  return c;
}

TEST(RigidSpace, ConstraintsAreListedOnBothBodies) {
  Scene scene;
  rbSpace* space = scene.space;
  rbBody* a = scene.Body(1, 1, rbV(0, 0));
  rbBody* b = scene.Body(1, 1, rbV(1, 0));
  rbConstraint first = Inert(a, b);
  rbConstraint second = Inert(b, space->staticBody);
  // Each body's list puts the newest constraint first: b, shared by both, lists second and then
  // first, reached through rbConstraintNext with b choosing which link to follow.
  rbSpaceInsertConstraint(space, &first);
  rbSpaceInsertConstraint(space, &second);
  EXPECT_EQ(space->constraints->count, 2);
  EXPECT_EQ(b->constraintList, &second);
  EXPECT_EQ(rbConstraintNext(&second, b), &first);
  EXPECT_EQ(a->constraintList, &first);

  // Detaching first unlinks it from both bodies' lists and clears its space, leaving second alone
  // on b.
  rbSpaceDetachConstraint(space, &first);
  EXPECT_EQ(b->constraintList, &second);
  EXPECT_EQ(rbConstraintNext(&second, b), nullptr);
  EXPECT_EQ(a->constraintList, nullptr);
  EXPECT_EQ(first.space, nullptr);
  rbSpaceDetachConstraint(space, &second);
  EXPECT_EQ(space->constraints->count, 0);
}

TEST(RigidSpace, SpatialHashKeepsEveryShapeAndAnswer) {
  Scene scene;
  rbSpace* space = scene.space;
  rbShape* ground = scene.Ground();
  rbBody* body = scene.Body(1, 1, rbV(0, 5));
  rbShape* ball = scene.Add(rbCircleShapeCreate(body, 1, rbV(0, 0)));
  // Switching after shapes exist must carry them into the new indexes and keep the active index
  // paired with the static one; for the requested 10000 the table gets 12289 cells.
  rbSpaceSelectSpatialHash(space, 10, 10000);
  EXPECT_EQ(space->staticShapes->klass, rbGridHashGetOps());
  EXPECT_EQ(space->activeShapes->staticIndex, space->staticShapes);
  EXPECT_TRUE(rbBroadphaseContains(space->staticShapes, ground, ground->id));
  EXPECT_TRUE(rbBroadphaseContains(space->activeShapes, ball, ball->id));
  EXPECT_EQ(((rbGridHash*)space->activeShapes)->numCells, 12289);
}

TEST(RigidSpace, ReindexingFollowsTheBody) {
  Scene scene;
  rbSpace* space = scene.space;
  rbBody* body = scene.Body(1, 1, rbV(0, 0));
  rbShape* ball = scene.Add(rbCircleShapeCreate(body, 1, rbV(0, 0)));
  // Writing the position directly leaves the shape's bounds stale; only the refresh call moves
  // them, here to 10 - 1 = 9.
  body->p = rbV(10, 0);
  rbSpaceRefreshBodyShapes(space, body);
  EXPECT_EQ(ball->bounds.l, 9.0);
  rbShape* ground = scene.Ground();
  // In the same way, the static body's move reaches the ground's bounds only through
  // rbSpaceRefreshStatic.
  space->staticBody->p = rbV(0, -5);
  rbSpaceRefreshStatic(space);
  EXPECT_EQ(ground->bounds.t, -5.0);
}

TEST(RigidSpace, FailedPreconditionsEndTheProcess) {
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message, condition;
  };
  // Each action runs in the death test's child and ends there in the abort. Inserting a body,
  // shape or constraint a second time fails because the first insert set its space. The two
  // shape-removal messages differ by whether the shape's body is dynamic or static.
  const Case cases[] = {
      {"static body", [] { rbSpaceInsertBody(rbSpaceCreate(), rbBodyCreateStatic()); },
       "Static bodies cannot be added to a space as they are not meant to be simulated.",
       "!rbBodyIsStatic(body)"},
      {"body twice",
       [] {
         rbBody* body = rbBodyCreate(1, 1);
         // Two different spaces: the check is that the body already has a space, whichever space
         // that is.
         rbSpaceInsertBody(rbSpaceCreate(), body);
         rbSpaceInsertBody(rbSpaceCreate(), body);
       },
       "This body is already added to a space and cannot be added to another.", "!body->space"},
      {"shape twice",
       [] {
         rbSpace* space = rbSpaceCreate();
         rbShape* shape = rbCircleShapeCreate(rbBodyCreate(1, 1), 1, rbV(0, 0));
         rbSpaceInsertShape(space, shape);
         rbSpaceInsertShape(space, shape);
       },
       "This shape is already added to a space and cannot be added to another.", "!shape->space"},
      {"constraint twice",
       [] {
         rbSpace* space = rbSpaceCreate();
         rbConstraint c = Inert(rbBodyCreate(1, 1), rbBodyCreate(1, 1));
         rbSpaceInsertConstraint(space, &c);
         rbSpaceInsertConstraint(space, &c);
       },
       "This constraint is already added to a space and cannot be added to another.",
       "!constraint->space"},
      {"shape removed twice",
       [] {
         // The shape was never inserted, which the removal check treats the same as a second
         // removal.
         rbSpaceDetachShape(rbSpaceCreate(), rbCircleShapeCreate(rbBodyCreate(1, 1), 1, rbV(0, 0)));
       },
       "Cannot remove a shape that was not added to the space. (Removed twice maybe?)",
       "rbSpaceContainsShape(space, shape)"},
      {"static shape removed twice",
       [] {
         // The same with a shape on a static body, which gives the static or sleeping message.
         rbSpaceDetachShape(rbSpaceCreate(),
                            rbCircleShapeCreate(rbBodyCreateStatic(), 1, rbV(0, 0)));
       },
       "Cannot remove a static or sleeping shape that was not added to the space. (Removed twice "
       "maybe?)",
       "rbSpaceContainsShape(space, shape)"},
      {"body removed twice", [] { rbSpaceDetachBody(rbSpaceCreate(), rbBodyCreate(1, 1)); },
       "Cannot remove a body that was not added to the space. (Removed twice maybe?)",
       "rbSpaceContainsBody(space, body)"},
      {"constraint removed twice",
       [] {
         rbConstraint c = Inert(rbBodyCreate(1, 1), rbBodyCreate(1, 1));
         rbSpaceDetachConstraint(rbSpaceCreate(), &c);
       },
       "Cannot remove a constraint that was not added to the space. (Removed twice maybe?)",
       "rbSpaceContainsConstraint(space, constraint)"},
      {"insertion under the lock",
       [] {
         rbSpace* space = rbSpaceCreate();
         // Holding the lock, as a step or query does, makes any insertion abort.
         rbSpaceLockBegin(space);
         rbSpaceInsertBody(space, rbBodyCreate(1, 1));
       },
       "This addition/removal cannot be done safely during a call to rbSpaceStep() or during a "
       "query. Put these "
       "calls into a post-step callback.",
       "!space->locked"},
      {"reindex under the lock",
       [] {
         rbSpace* space = rbSpaceCreate();
         // Reindexing is refused under the lock as well.
         rbSpaceLockBegin(space);
         rbSpaceRefreshStatic(space);
       },
       "You cannot manually reindex objects while the space is locked. Wait until the current "
       "query or step is "
       "complete.",
       "!space->locked"},
      {"lock underflow", [] { rbSpaceLockEnd(rbSpaceCreate(), true); },
       "Internal Error: Space lock underflow.", "space->locked >= 0"},
      {"activate static on a dynamic body",
       [] { rbBodyActivateStatic(rbBodyCreate(1, 1), nullptr); },
       "rbBodyActivateStatic() called on a non-static body.", "rbBodyIsStatic(body)"},
      {"wake a rogue body", [] { rbSpaceWakeBody(rbSpaceCreate(), rbBodyCreate(1, 1)); },
       "Internal error: Attempting to activate a rouge body.", "!rbBodyIsRogue(body)"},
      {"sleep a rogue body", [] { rbSpaceSleepBody(rbSpaceCreate(), rbBodyCreate(1, 1)); },
       "Internal error: Attempting to deactivate a rouge body.", "!rbBodyIsRogue(body)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Matches the report through the Source label, but not the file and line that follow it.
    EXPECT_DEATH(c.action(),
                 testing::HasSubstr("Aborting due to rigid-body error: " + c.message +
                                    "\n\tFailed condition: " + c.condition + "\n\tSource:"));
  }
}

}  // namespace
