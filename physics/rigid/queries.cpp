/*
 * Answers the space queries by walking the active and static broadphase indexes with a per-query
 * context as the probe. A candidate callback filters each shape by layers and group, then asks the
 * shape itself. The near-point, bounds, all-hits segment and overlap queries wrap both walks in
 * the space lock and call user code from inside it. The first-hit segment query calls no user code
 * and runs without the lock. It walks the static index first and passes the best t found there as
 * the limit for the active walk.
 */
#include "physics/rigid/queries.h"

#include "physics/rigid/collide_internal.h"

static bool rbQueryConsiders(const rbShape* shape, uint32_t layers, uint32_t group) {
  // A shape passes when it shares a layer bit and group is 0 or differs; masks 0b0101 and 0b0100
  // pass, but group 3 against a shape in group 3 is rejected.
  return (shape->layers & layers) != 0 && !(group && shape->group == group);
}

// ---- Nearest points ----------------------------------------------------------------------------

struct rbNearPointContext {
  rbVec2 point;
  double maxDistance;
  uint32_t layers;
  uint32_t group;
  rbSpaceNearPointFunc func;
  void* data;
};

static void rbNearPointCandidate(void* probe, void* entry, void*) {
  rbNearPointContext* context = (rbNearPointContext*)probe;
  rbShape* shape = (rbShape*)entry;
  if (!rbQueryConsiders(shape, context->layers, context->group)) return;
  rbNearestHit hit;
  rbShapeNearestPoint(shape, context->point, &hit);
  // A result without a shape is skipped. The comparison is strict, so a shape exactly at
  // maxDistance is excluded, while negative inside distances pass any positive limit.
  if (hit.shape && hit.distance < context->maxDistance)
    context->func(shape, hit.distance, hit.point, context->data);
}

void rbSpaceFindNearPoints(rbSpace* space, rbVec2 point, double maxDistance, uint32_t layers,
                           uint32_t group, rbSpaceNearPointFunc func, void* data) {
  rbNearPointContext context = {point, maxDistance, layers, group, func, data};
  // A negative maxDistance gives a zero-radius box, but the negative value still applies in the
  // distance test, so only points at least that deep inside pass.
  rbBounds box = rbBoundsForCircle(point, rbFMax(maxDistance, 0.0));
  rbSpaceLockBegin(space);
  rbBroadphaseQueryBounds(space->activeShapes, &context, box, rbNearPointCandidate, nullptr);
  rbBroadphaseQueryBounds(space->staticShapes, &context, box, rbNearPointCandidate, nullptr);
  rbSpaceLockEnd(space, true);
}

// ---- Segments ----------------------------------------------------------------------------------

struct rbSegmentContext {
  rbVec2 a;
  rbVec2 b;
  uint32_t layers;
  uint32_t group;
  rbSpaceSegmentFunc func;
  void* data;
  rbSegmentHit best;  // first-hit query only
};

// Always lets the index walk on to the segment's end, so every shape along it is reported.
static double rbSegmentCandidate(void* probe, void* entry, void*) {
  rbSegmentContext* context = (rbSegmentContext*)probe;
  rbShape* shape = (rbShape*)entry;
  rbSegmentHit hit;
  if (!rbQueryConsiders(shape, context->layers, context->group)) return 1.0;
  if (rbShapeCastSegment(shape, context->a, context->b, &hit))
    context->func(shape, hit.t, hit.n, context->data);
  return 1.0;
}

void rbSpaceCastSegment(rbSpace* space, rbVec2 a, rbVec2 b, uint32_t layers, uint32_t group,
                        rbSpaceSegmentFunc func, void* data) {
  rbSegmentContext context = {a, b, layers, group, func, data, {}};
  rbSpaceLockBegin(space);
  rbBroadphaseQuerySegment(space->staticShapes, &context, a, b, 1.0, rbSegmentCandidate, nullptr);
  rbBroadphaseQuerySegment(space->activeShapes, &context, a, b, 1.0, rbSegmentCandidate, nullptr);
  rbSpaceLockEnd(space, true);
}

// The walk may stop at the nearest hit so far.
static double rbSegmentFirstCandidate(void* probe, void* entry, void*) {
  rbSegmentContext* context = (rbSegmentContext*)probe;
  rbShape* shape = (rbShape*)entry;
  rbSegmentHit hit;
  if (rbQueryConsiders(shape, context->layers, context->group) && !shape->sensor &&
      rbShapeCastSegment(shape, context->a, context->b, &hit) && hit.t < context->best.t)
    context->best = hit;
  return context->best.t;
}

rbShape* rbSpaceCastSegmentFirst(rbSpace* space, rbVec2 a, rbVec2 b, uint32_t layers,
                                 uint32_t group, rbSegmentHit* out) {
  // best starts as no shape at t 1, which is what a miss returns and writes to out.
  rbSegmentContext context = {a, b, layers, group, nullptr, nullptr, {nullptr, 1.0, rbV(0.0, 0.0)}};
  rbBroadphaseQuerySegment(space->staticShapes, &context, a, b, 1.0, rbSegmentFirstCandidate,
                           nullptr);
  // The active walk is limited by the best t from the static walk, so active shapes lying beyond
  // that hit are not tested.
  rbBroadphaseQuerySegment(space->activeShapes, &context, a, b, context.best.t,
                           rbSegmentFirstCandidate, nullptr);
  if (out) *out = context.best;
  return context.best.shape;
}

// ---- Boxes -------------------------------------------------------------------------------------

struct rbBoundsContext {
  rbBounds box;
  uint32_t layers;
  uint32_t group;
  rbSpaceBoundsFunc func;
  void* data;
};

static void rbBoundsCandidate(void* probe, void* entry, void*) {
  rbBoundsContext* context = (rbBoundsContext*)probe;
  rbShape* shape = (rbShape*)entry;
  if (rbQueryConsiders(shape, context->layers, context->group) &&
      rbBoundsIntersects(context->box, shape->bounds))
    context->func(shape, context->data);
}

void rbSpaceFindInBounds(rbSpace* space, rbBounds box, uint32_t layers, uint32_t group,
                         rbSpaceBoundsFunc func, void* data) {
  rbBoundsContext context = {box, layers, group, func, data};
  rbSpaceLockBegin(space);
  rbBroadphaseQueryBounds(space->activeShapes, &context, box, rbBoundsCandidate, nullptr);
  rbBroadphaseQueryBounds(space->staticShapes, &context, box, rbBoundsCandidate, nullptr);
  rbSpaceLockEnd(space, true);
}

// ---- Overlapping shapes ------------------------------------------------------------------------

struct rbOverlapContext {
  rbSpaceOverlapFunc func;
  void* data;
  bool touching;
};

// The probe is the shape itself, so an index never offers the probe against itself; the check
// below covers the indexes that do.
static void rbOverlapCandidate(void* probe, void* entry, void* data) {
  rbShape* a = (rbShape*)probe;
  rbShape* b = (rbShape*)entry;
  rbOverlapContext* context = (rbOverlapContext*)data;
  // The probe's own group and layers filter the candidate, and a == b catches the indexes that
  // offer the probe against itself.
  if ((a->group && a->group == b->group) || !(a->layers & b->layers) || a == b) return;

  rbSolverContact contacts[RB_MAX_CONTACTS_PER_ARBITER];
  int count;
  // Pairs are collided with the lower kind first; the other order swaps them and then negates the
  // normals.
  if (a->klass->kind <= b->klass->kind) {
    count = rbCollidePair(a, b, contacts);
  } else {
    // The narrow phase wants the lower kind first; turn its normals back to point from the probe.
    count = rbCollidePair(b, a, contacts);
    for (int i = 0; i < count; i++) contacts[i].n = rbVecNeg(contacts[i].n);
  }
  if (!count) return;

  // Written for every pair that produced contacts, so the last such pair decides the result.
  context->touching = !(a->sensor || b->sensor);
  if (context->func) {
    rbContactSet set;
    set.count = count;
    for (int i = 0; i < count; i++) {
      set.points[i].point = contacts[i].p;
      set.points[i].normal = contacts[i].n;
      set.points[i].depth = contacts[i].dist;
    }
    context->func(b, &set, context->data);
  }
}

bool rbSpaceFindOverlaps(rbSpace* space, rbShape* shape, rbSpaceOverlapFunc func, void* data) {
  rbBody* body = shape->body;
  // A shape on a body is refreshed to the body's current pose, so its box and world data match; a
  // shape without a body keeps its stored bounds.
  rbBounds box = body ? rbShapeRefresh(shape, body->p, body->rot) : shape->bounds;
  rbOverlapContext context = {func, data, false};
  rbSpaceLockBegin(space);
  rbBroadphaseQueryBounds(space->activeShapes, shape, box, rbOverlapCandidate, &context);
  rbBroadphaseQueryBounds(space->staticShapes, shape, box, rbOverlapCandidate, &context);
  rbSpaceLockEnd(space, true);
  return context.touching;
}
