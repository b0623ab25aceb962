#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "physics/rigid/arbiter.h"
#include "physics/rigid/collide_internal.h"
#include "physics/rigid/space.h"
#include "rigid_fixtures.h"
#include "tests/support/space_fixtures.h"

namespace {

using rigidtest::HashBodies;
using rigidtest::Scene;
using rigidtest::StartShapeIdsAt;

const double kDt = 1.0 / 60.0;

double SumNormalImpulse(const rbArbiter* arb) {
  double sum = 0.0;
  for (int i = 0; i < arb->count; i++) sum += arb->contacts[i].jnAcc;
  return sum;
}

TEST(RigidStep, ZeroTimeStepChangesNothing) {
  Scene scene;
  scene.EngineSettings();
  rbBody* ball = scene.Ball(rbV(0, 5), 1);
  ball->v = rbV(1, 0);
  rbSpaceStep(scene.space, 0.0);
  EXPECT_EQ(scene.space->stamp, 0u);
  EXPECT_EQ(ball->p, rbV(0, 5));
  EXPECT_EQ(ball->v, rbV(1, 0));
}

// A perfectly elastic head-on hit between equal masses hands the whole velocity over.
TEST(RigidStep, ElasticEqualCirclesSwapVelocities) {
  struct Case {
    const char* what;
    rbVec2 va, vb;
  } cases[] = {{"one at rest", rbV(4, 0), rbV(0, 0)}, {"both moving", rbV(3, 0), rbV(-5, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    rbBody* a = scene.Ball(rbV(-2, 0), 0.5, 1.0);
    rbBody* b = scene.Ball(rbV(2, 0), 0.5, 1.0);
    a->v = c.va;
    b->v = c.vb;
    double momentum = a->m * c.va.x + b->m * c.vb.x;
    scene.Run(120);
    EXPECT_NEAR(a->v.x, c.vb.x, 1e-6);
    EXPECT_NEAR(b->v.x, c.va.x, 1e-6);
    EXPECT_NEAR(a->m * a->v.x + b->m * b->v.x, momentum, 1e-9);
    EXPECT_EQ(a->v.y, 0.0);
    EXPECT_LT(a->p.x + 0.5, b->p.x - 0.5);  // they came apart
  }
}

// The contact carries the box's weight every step, and its ids keep the same arbiter and
// impulses from step to step.
TEST(RigidStep, RestingBoxCarriesItsWeightWithinTheSlop) {
  Scene scene;
  scene.space->gravity = rbV(0, -19.6);
  scene.space->iterations = 25;
  scene.Ground(0.0, 200.0, 0.8);
  rbBody* box = scene.Box(rbV(0, 0.7), 1, 1, 0.8);
  scene.Run(120);
  rbArbiter* arb = box->arbiterList;
  ASSERT_NE(arb, nullptr);
  ASSERT_EQ(arb->count, 2);
  rbHashValue ids[2] = {arb->contacts[0].id, arb->contacts[1].id};
  scene.Run(1);
  EXPECT_EQ(box->arbiterList, arb);
  EXPECT_EQ(arb->contacts[0].id, ids[0]);
  EXPECT_EQ(arb->contacts[1].id, ids[1]);
  EXPECT_NEAR(SumNormalImpulse(arb), box->m * 19.6 * kDt, 1e-3 * box->m * 19.6 * kDt);
  for (int i = 0; i < arb->count; i++)
    EXPECT_GE(arb->contacts[i].dist, -scene.space->collisionSlop - 1e-3);
  EXPECT_NEAR(box->p.y, 0.5, 0.11);
  EXPECT_NEAR(box->p.x, 0.0, 1e-6);
}

// Stacks stand: the solver neither lets them sink nor slide apart.
TEST(RigidStep, TowerAndPyramidStandForTenSeconds) {
  struct Case {
    const char* what;
    int rows;  // the pyramid's base width, or the tower's height
    bool pyramid;
  } cases[] = {{"10-box tower", 10, false}, {"5-row pyramid", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.space->gravity = rbV(0, -19.6);
    scene.space->iterations = 25;
    scene.Ground(0.0, 200.0, 0.83666);
    rbBody* top = nullptr;
    for (int i = 0; i < c.rows; i++) {
      int count = c.pyramid ? c.rows - i : 1;
      for (int k = 0; k < count; k++) {
        double x = c.pyramid ? (k - (count - 1) / 2.0) * 1.05 : 0.0;
        top = scene.Box(rbV(x, 0.5 + i), 1, 1, 0.83666);
      }
    }
    rbVec2 start = top->p;
    scene.Run(600);
    EXPECT_NEAR(top->p.y, start.y, 0.5);
    EXPECT_NEAR(top->p.x, start.x, 0.5);
  }
}

// ---- Pair handlers -----------------------------------------------------------------------------

struct Recorder {
  std::vector<std::string> events;
  bool begin = true;
  bool preSolve = true;
  static Recorder* Of(void* data) { return (Recorder*)data; }
  static bool Begin(rbArbiter*, rbSpace*, void* data) {
    Of(data)->events.push_back("begin");
    return Of(data)->begin;
  }
  static bool PreSolve(rbArbiter*, rbSpace*, void* data) {
    Of(data)->events.push_back("pre");
    return Of(data)->preSolve;
  }
  static void PostSolve(rbArbiter*, rbSpace*, void* data) { Of(data)->events.push_back("post"); }
  static void Separate(rbArbiter*, rbSpace*, void* data) { Of(data)->events.push_back("separate"); }
  void Install(rbSpace* space) {
    rbSpaceSetDefaultPairHandler(space, Begin, PreSolve, PostSolve, Separate, this);
  }
  std::string Take() {
    std::string all;
    for (const std::string& e : events) all += e + " ";
    events.clear();
    return all;
  }
};

// Two balls closing in on each other, put back in place before every step so that each step
// sees the same contact.
struct TouchingPair {
  Recorder rec;  // outlives the scene, whose teardown still reports separations
  Scene scene;
  rbBody* a = scene.Ball(rbV(0, 0), 1);
  rbBody* b = scene.Ball(rbV(1.5, 0), 1);
  void Step(bool touching) {
    a->p = rbV(0, 0);
    b->p = rbV(touching ? 1.5 : 5.0, 0);
    a->v = rbV(touching ? 1 : 0, 0);
    b->v = rbV(touching ? -1 : 0, 0);
    rbSpaceStep(scene.space, kDt);
  }
};

TEST(RigidPairHandler, CallbacksFollowThePairsLife) {
  TouchingPair pair;
  Recorder& rec = pair.rec;
  rec.Install(pair.scene.space);
  pair.Step(true);
  EXPECT_EQ(rec.Take(), "begin pre post ");
  pair.Step(true);
  EXPECT_EQ(rec.Take(), "pre post ");
  pair.Step(false);
  EXPECT_EQ(rec.Take(), "separate ");
  pair.Step(false);
  EXPECT_EQ(rec.Take(), "");
}

// A pair that parts keeps its arbiter (and its impulses) for 3 steps; touching again within them
// starts over as a first contact with the impulses matched by contact id.
TEST(RigidPairHandler, SeparatedArbitersPersistThreeSteps) {
  TouchingPair pair;
  rbSpace* space = pair.scene.space;
  pair.Step(true);
  pair.Step(true);
  rbArbiter* arb = pair.a->arbiterList;
  ASSERT_NE(arb, nullptr);
  double impulse = arb->contacts[0].jnAcc;
  EXPECT_GT(impulse, 0.0);
  pair.Step(false);
  pair.Step(false);
  EXPECT_EQ(space->cachedArbiters->entries, 1);
  EXPECT_EQ(arb->state, rbArbiterStateCached);
  EXPECT_EQ(rbArbiterGetCount(arb), 0);
  pair.Step(true);
  EXPECT_EQ(pair.a->arbiterList, arb);
  EXPECT_EQ(arb->state, rbArbiterStateFirstContact);

  for (int i = 0; i < 2; i++) pair.Step(false);
  EXPECT_EQ(space->cachedArbiters->entries, 1);
  pair.Step(false);
  EXPECT_EQ(space->cachedArbiters->entries, 0);
  EXPECT_EQ(space->pooledArbiters->items[space->pooledArbiters->count - 1], arb);
}

TEST(RigidPairHandler, RefusalsIgnoreOrSkipThePair) {
  {
    SCOPED_TRACE("begin refuses: ignored while touching, no solving, separate once");
    TouchingPair pair;
    Recorder& rec = pair.rec;
    rec.begin = false;
    rec.Install(pair.scene.space);
    pair.Step(true);
    pair.Step(true);
    EXPECT_EQ(rec.Take(), "begin ");
    EXPECT_EQ(pair.scene.space->arbiters->count, 0);
    pair.Step(false);
    EXPECT_EQ(rec.Take(), "separate ");
  }
  {
    SCOPED_TRACE("pre-solve refuses: this step only, without post-solve");
    TouchingPair pair;
    Recorder& rec = pair.rec;
    rec.preSolve = false;
    rec.Install(pair.scene.space);
    pair.Step(true);
    EXPECT_EQ(rec.Take(), "begin pre ");
    EXPECT_EQ(pair.b->v, rbV(-1, 0));
    rec.preSolve = true;
    pair.Step(true);
    EXPECT_EQ(rec.Take(), "pre post ");
    EXPECT_GT(pair.b->v.x, -1.0);
  }
}

// Sensors report but are never solved; without a handler of the user's they are not even reported.
TEST(RigidPairHandler, SensorsNeverEnterTheSolver) {
  for (bool handler : {false, true}) {
    SCOPED_TRACE(handler ? "default handler installed" : "built-in handler");
    TouchingPair pair;
    pair.b->shapeList->sensor = 1;
    Recorder& rec = pair.rec;
    if (handler) rec.Install(pair.scene.space);
    pair.Step(true);
    EXPECT_EQ(pair.scene.space->cachedArbiters->entries, handler ? 1 : 0);
    EXPECT_EQ(rec.Take(), handler ? "begin pre " : "");
    EXPECT_EQ(pair.b->v, rbV(-1, 0));
  }
}

TEST(RigidPairHandler, RemovingAShapeSeparatesItsTouchingPairs) {
  TouchingPair pair;
  Recorder& rec = pair.rec;
  rec.Install(pair.scene.space);
  rbBody* c = pair.scene.Ball(rbV(0, 1.5), 1);
  pair.Step(true);
  c->p = rbV(0, 1.5);
  rec.Take();
  rbSpaceDetachShape(pair.scene.space, pair.a->shapeList);
  EXPECT_EQ(rec.Take(), "separate separate ");
  EXPECT_EQ(pair.scene.space->cachedArbiters->entries, 0);
  EXPECT_EQ(pair.a->arbiterList, nullptr);
  EXPECT_EQ(pair.b->arbiterList, nullptr);
}

// Touching pairs of the built-in handler are finished a few pairs after the narrow phase, while a
// handler of the user's gets each pair at once. Both must make the same arbiters in the same order
// and the same bits: also when a step's contacts fill several blocks, and when the built-in handler
// refuses pairs among waiting ones (arbiters ignored since a user's handler refused them).
TEST(RigidStep, WaitingPairsAreFinishedInTheOrderTheyCame) {
  struct Outcome {
    uint64_t hash;
    std::vector<std::pair<size_t, size_t>> order;  // the solved pairs as indexes of their bodies
    int ignored = 0;
    int32_t arbiters = 0;
  };
  auto run = [](bool grid, bool builtInLater) {
    Scene scene;
    scene.EngineSettings();
    if (grid) rbSpaceSelectSpatialHash(scene.space, 1.0, 2000);
    // Shape ids order the indexes' visits: both runs give theirs the same.
    uint32_t id = 1;
    auto withId = [&](rbShape* shape) {
      shape->id = id++;
      return shape;
    };
    for (rbBounds box : {rbBoundsMake(-14, -1, 14, 0), rbBoundsMake(-14, 0, -13, 120),
                         rbBoundsMake(13, 0, 14, 120)}) {
      rbPolyShape* poly = (rbPolyShape*)rbCalloc(1, sizeof(rbPolyShape));
      scene.Add(withId(&rbBoxShapeConstructBounds(poly, scene.space->staticBody, box)->shape), 0.0,
                0.7);
    }
    for (int n = 0; n < 2400; n++) {
      const double r = 0.5, mass = 3.141592653589793 * r * r;
      // Packed 0.01 inside each other, so that the pile touches from the first step.
      rbVec2 p = rbV((n % 24 - 11.5) * 0.99 + 0.003 * (n % 7), 0.5 + (n / 24) * 0.99);
      rbBody* body = scene.Body(mass, mass * r * r / 2.0, p);
      scene.Add(withId(rbCircleShapeCreate(body, r, rbV(0, 0))), 0.0, 0.7);
    }
    // Every fifth pair that comes into contact is refused, and stays ignored while it touches.
    static int begun;
    begun = 0;
    auto refuseSome = [](rbArbiter*, rbSpace*, void*) { return ++begun % 5 != 0; };
    auto accept = [](rbArbiter*, rbSpace*, void*) { return true; };
    auto nothing = [](rbArbiter*, rbSpace*, void*) {};
    rbSpaceSetDefaultPairHandler(scene.space, refuseSome, accept, nothing, nothing, nullptr);
    scene.Run(60);
    if (builtInLater)
      rbKeyedSetSetDefaultValue(scene.space->pairHandlers, &rbBuiltinPairHandler);
    else
      rbSpaceSetDefaultPairHandler(scene.space, accept, accept, nothing, nothing, nullptr);
    scene.Run(30);
    Outcome out;
    rbPtrArray* arbiters = scene.space->arbiters;
    auto index = [&](rbBody* body) {
      return (size_t)(std::find(scene.bodies.begin(), scene.bodies.end(), body) -
                      scene.bodies.begin());
    };
    for (int i = 0; i < arbiters->count; i++) {
      rbArbiter* arb = (rbArbiter*)arbiters->items[i];
      out.order.emplace_back(index(arb->bodyA), index(arb->bodyB));
    }
    struct Count {
      uint32_t stamp;
      int ignored;
    } count = {scene.space->stamp, 0};
    rbKeyedSetForEach(
        scene.space->cachedArbiters,
        [](void* element, void* data) {
          const rbArbiter* arb = (const rbArbiter*)element;
          Count* count = (Count*)data;
          if (arb->state == rbArbiterStateIgnore && arb->stamp == count->stamp) count->ignored++;
        },
        &count);
    out.ignored = count.ignored;
    out.arbiters = scene.space->cachedArbiters->entries;
    out.hash = HashBodies(scene.bodies);
    return out;
  };
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid hash" : "bounds tree");
    Outcome builtIn = run(grid, true);
    Outcome user = run(grid, false);
    EXPECT_GT(builtIn.arbiters, 4096);  // pairs wait only beside many arbiters
    EXPECT_GT(builtIn.ignored, 10);     // refused in the last step
    EXPECT_EQ(builtIn.ignored, user.ignored);
    EXPECT_EQ(builtIn.order, user.order);
    EXPECT_EQ(builtIn.hash, user.hash);
  }
}

// ---- Arbiter accessors -------------------------------------------------------------------------

TEST(RigidArbiter, ReadsFromTheSideOfTheSwappedFlag) {
  TouchingPair pair;
  pair.Step(true);
  rbArbiter* arb = pair.a->arbiterList;
  ASSERT_EQ(rbArbiterGetCount(arb), 1);
  rbVec2 n = arb->contacts[0].n;
  arb->swapped = 0;
  EXPECT_EQ(rbArbiterReadNormal(arb, 0), n);
  EXPECT_EQ(rbArbiterSumImpulses(arb),
            rbVecScale(rbVecRotate(n, rbV(arb->contacts[0].jnAcc, arb->contacts[0].jtAcc)), -1));
  arb->swapped = 1;
  EXPECT_EQ(rbArbiterReadNormal(arb, 0), rbVecNeg(n));
  rbContactSet set = rbArbiterReadContacts(arb);
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(set.points[0].normal, n);
  EXPECT_EQ(set.points[0].depth, arb->contacts[0].dist);
  EXPECT_EQ(rbArbiterReadPoint(arb, 0), arb->contacts[0].p);
  EXPECT_DEATH(
      rbArbiterReadDepth(arb, 1),
      rigidtest::AbortReport("Index error: The specified contact index is invalid for this arbiter",
                             "0 <= i && i < rbArbiterGetCount(arb)", "arbiter.cpp"));
}

// ---- Response proxies --------------------------------------------------------------------------

TEST(RigidResponseProxy, ProxyGetsATransformedCopyOfContactImpulses) {
  Scene scene;
  rbBody* hit = scene.Ball(rbV(0, 0), 0.5);
  rbBody* ball = scene.Ball(rbV(-2, 0), 0.5, 1.0);
  rbBody* proxy = rbBodyCreate(3.0, 2.0);
  hit->shapeList->e = 1.0;
  rbBodySetResponseProxy(hit, proxy);
  ball->v = rbV(4, 0);
  scene.Run(60);
  // The hit body moves as if alone; the proxy took the same impulse through its own mass.
  EXPECT_NEAR(hit->v.x, 4.0, 1e-6);
  EXPECT_NEAR(proxy->v.x, hit->m * 4.0 / 3.0, 1e-5);
  EXPECT_NEAR(proxy->w, 0.0, 1e-9);
  rbBodyDelete(proxy);
}

TEST(RigidResponseProxy, BasesTurnTheImpulse) {
  rbBody* body = rbBodyCreate(1, 1);
  rbBody* proxy = rbBodyCreate(2, 4);
  rbBody* other = rbBodyCreate(1, 1);
  rbBodySetResponseProxy(body, proxy);
  rbBodySetResponseProxyBasisA(body, rbV(0, 1), rbV(-1, 0));
  rbProxyImpulse(body, rbV(1, 0), rbV(0, 0));
  EXPECT_EQ(proxy->v, rbV(0, -0.5));
  // A pair impulse reaches the proxy as -j (the body is a), at the offset from the body.
  proxy->v = rbV(0, 0);
  rbBodySetResponseProxyBasisA(body, rbV(1, 0), rbV(0, 1));
  rbApplyPairImpulse(body, other, rbV(0, 1), rbV(0, 0), rbV(2, 0));
  EXPECT_EQ(proxy->v, rbV(-1, 0));
  EXPECT_EQ(proxy->w, 0.25 * 2.0);  // cross((0, 1), (-2, 0)) / 4
  EXPECT_EQ(body->v, rbV(-2, 0));
  EXPECT_EQ(other->v, rbV(2, 0));
  rbApplyPairBiasImpulse(body, other, rbV(0, 0), rbV(0, 0), rbV(2, 0));
  EXPECT_EQ(proxy->vBias, rbV(-1, 0));
  EXPECT_EQ(proxy->v, rbV(-1, 0));
  rbBodyDelete(body);
  rbBodyDelete(proxy);
  rbBodyDelete(other);
}

// ---- Pairs solved side by side ------------------------------------------------------------------

// Two independent pairs solved in the lanes of one register must give every body and every
// contact the bits that solving them one after the other gives, whatever the contacts' values: a
// lane that rounds one step differently shows as a different bit pattern somewhere in a few
// hundred random draws. Clamped impulses (separating contacts, friction at its cone) come up
// often enough among them to be covered.
struct SideBySide {
  std::vector<rbBody*> bodies;
  std::vector<rbSolverContact> contacts = std::vector<rbSolverContact>(8);
  rbSolverPair first{}, second{};

  SideBySide(int firstCount, int secondCount, bool shareGround, uint32_t seed) {
    uint32_t state = seed;
    auto draw = [&state](double lo, double hi) {
      state = state * 1664525u + 1013904223u;
      return lo + (hi - lo) * (state / 4294967296.0);
    };
    for (int i = 0; i < 4; i++) {
      rbBody* body = rbBodyCreate(draw(0.5, 3.0), draw(0.1, 2.0));
      body->v = rbV(draw(-2, 2), draw(-2, 2));
      body->w = draw(-3, 3);
      body->vBias = rbV(draw(-0.5, 0.5), draw(-0.5, 0.5));
      body->wBias = draw(-0.5, 0.5);
      bodies.push_back(body);
    }
    if (shareGround) {
      rbBody* ground = rbBodyCreateStatic();
      bodies.push_back(ground);
      rbBodyDelete(bodies[0]);
      bodies[0] = ground;  // the first body of both pairs
    }
    for (rbSolverContact& con : contacts) {
      double angle = draw(0, 6.3);
      con.n = rbV(std::cos(angle), std::sin(angle));
      con.r1 = rbV(draw(-1, 1), draw(-1, 1));
      con.r2 = rbV(draw(-1, 1), draw(-1, 1));
      con.nMass = draw(0.1, 2);
      con.tMass = draw(0.1, 2);
      con.bounce = draw(-1, 1);
      con.bias = draw(0, 0.5);
      con.jnAcc = draw(0, 1);
      con.jtAcc = draw(-0.5, 0.5);
      con.jBiasAcc = draw(0, 0.2);
    }
    auto pair = [&](rbBody* a, rbBody* b, int first, int count) {
      rbSolverPair p{};
      p.a = a;
      p.b = b;
      p.contacts = &contacts[first];
      p.count = count;
      p.u = draw(0, 1);
      p.surfaceVr = rbV(draw(-1, 1), draw(-1, 1));
      return p;
    };
    first = pair(bodies[0], bodies[1], 0, firstCount);
    second = pair(shareGround ? bodies[0] : bodies[2], bodies[3], 4, secondCount);
  }
  ~SideBySide() {
    for (size_t i = shareGround() ? 1 : 0; i < bodies.size(); i++) rbBodyDelete(bodies[i]);
  }
  bool shareGround() const { return bodies.size() == 5; }

  // Every double the solver writes, as bits.
  std::vector<uint64_t> State() const {
    std::vector<uint64_t> bits;
    auto add = [&bits](double value) {
      uint64_t b;
      std::memcpy(&b, &value, sizeof b);
      bits.push_back(b);
    };
    for (const rbBody* body : bodies)
      for (double value :
           {body->v.x, body->v.y, body->w, body->vBias.x, body->vBias.y, body->wBias})
        add(value);
    for (const rbSolverContact& con : contacts)
      for (double value : {con.jnAcc, con.jtAcc, con.jBiasAcc}) add(value);
    return bits;
  }
};

TEST(RigidSolver, PairsSideBySideGiveTheBitsOfOneAfterTheOther) {
  struct Case {
    const char* name;
    int firstCount, secondCount;
    bool shareGround;
  } cases[] = {
      {"lone contacts", 1, 1, false},         {"two contacts each", 2, 2, false},
      {"the first pair longer", 4, 1, false}, {"the second pair longer", 2, 3, false},
      {"both on the ground", 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t seed = 1; seed <= 200; seed++) {
      SideBySide alone(c.firstCount, c.secondCount, c.shareGround, seed);
      SideBySide together(c.firstCount, c.secondCount, c.shareGround, seed);
      rbContactLanes lanes[4];
      rbSolverPairsFillLanes(&together.first, &together.second, lanes);
      for (int iteration = 0; iteration < 3; iteration++) {
        rbSolverPairSolve(&alone.first);
        rbSolverPairSolve(&alone.second);
        rbSolverPairsSolveTogether(&together.first, &together.second, lanes);
      }
      rbSolverPairsDrainLanes(&together.first, &together.second, lanes);
      ASSERT_EQ(alone.State(), together.State()) << "seed " << seed;
    }
  }
}

// ---- Determinism -------------------------------------------------------------------------------

// The same scene gives the same bits in every build and on every run: replays, networking and
// these tests' own tolerances rely on it. A change here is a change of the simulation itself.
TEST(RigidStep, GoldenHashOfASmallScene) {
  // The two broad phases report pairs in different orders, so each has its own result.
  struct Case {
    bool grid;
    uint64_t golden;
  } cases[] = {{false, 8218688206875547685ull}, {true, 15250732531062612121ull}};
  for (const Case& c : cases) {
    bool grid = c.grid;
    SCOPED_TRACE(grid ? "grid hash" : "bounds tree");
    StartShapeIdsAt(grid ? (1u << 21) : (1u << 20));
    Scene scene;
    scene.EngineSettings();
    if (grid) rbSpaceSelectSpatialHash(scene.space, 2.0, 1000);
    scene.Ground(0.0, 40.0, 0.7);
    for (int i = 0; i < 3; i++)
      for (int k = 0; k < 3 - i; k++)
        scene.Box(rbV((k - (2 - i) / 2.0) * 1.05, 0.5 + i), 1, 1, 0.7);
    for (int k = 0; k < 4; k++) scene.Ball(rbV(-3.0 + 2.0 * k + 0.1 * k, 6.0 + k), 0.4, 0.3, 0.5);
    scene.Run(240);
    EXPECT_EQ(HashBodies(scene.bodies), c.golden);
  }
}

}  // namespace
