/*
 * Builds shapes and answers point and segment queries on them through a per-kind table of function
 * pointers. Each shape stores its kind's table, and the generic entry points preset the result
 * record and then dispatch through it. Circles and rounded segments keep local geometry set at
 * construction and world-space copies written by their cacheData. The queries read only those
 * world copies, so a shape must be refreshed after its body moves before it is queried. Ids come
 * from a process-wide atomic counter.
 */
#include "physics/rigid/shape.h"

#include <atomic>
#include <cstdlib>

#include "physics/rigid/report.h"

// Ids are unique across every space of the process.
static std::atomic<uint32_t> gNextShapeId{0};

// The layer mask starts with every bit set, so a new shape shares a bit with any nonzero mask.
// Relaxed ordering is enough for the id because only distinct values matter.
rbShape* rbShapeConstruct(rbShape* shape, const rbShapeKindOps* klass, rbBody* body) {
  shape->klass = klass;
  shape->id = gNextShapeId.fetch_add(1, std::memory_order_relaxed);
  shape->body = body;
  shape->sensor = 0;
  shape->e = 0.0;
  shape->u = 0.0;
  shape->surfaceV = rbV(0.0, 0.0);
  shape->collisionType = 0;
  shape->group = 0;
  shape->layers = ~(uint32_t)0;
  shape->userData = nullptr;
  shape->space = nullptr;
  shape->next = nullptr;
  shape->prev = nullptr;
  return shape;
}

rbBounds rbShapeRefresh(rbShape* shape, rbVec2 p, rbVec2 rot) {
  // Stores the box in shape->bounds as well as returning it; rbShapeGetBounds later reads this
  // stored copy.
  return shape->bounds = shape->klass->cacheData(shape, p, rot);
}

double rbShapeNearestPoint(rbShape* shape, rbVec2 q, rbNearestHit* out) {
  *out = rbNearestHit{nullptr, rbV(0.0, 0.0), INFINITY};
  // The record is preset to no shape and an infinite distance, so a kind that writes nothing makes
  // this return INFINITY.
  shape->klass->nearestPoint(shape, q, out);
  return out->distance;
}

bool rbShapeCastSegment(rbShape* shape, rbVec2 a, rbVec2 b, rbSegmentHit* out) {
  *out = rbSegmentHit{nullptr, 0.0, rbV(0.0, 0.0)};
  // The preset null shape makes the result false whenever the kind reports no hit.
  shape->klass->segmentQuery(shape, a, b, out);
  return out->shape != nullptr;
}

bool rbShapeContainsPoint(rbShape* shape, rbVec2 q) {
  rbNearestHit hit;
  // A point exactly on the surface has distance 0, so it counts as outside.
  return rbShapeNearestPoint(shape, q, &hit) < 0.0;
}

void rbShapeRelease(rbShape* shape) {
  // Both kinds defined here leave release null.
  if (shape->klass->release) shape->klass->release(shape);
}

void rbShapeDelete(rbShape* shape) {
  // Null is a no-op. The kind's release runs before the block is freed, while the shape can still
  // be read.
  if (!shape) return;
  rbShapeRelease(shape);
  std::free(shape);
}

// ---- Circles -----------------------------------------------------------------------------------

static rbBounds rbCircleShapeCacheData(rbShape* shape, rbVec2 p, rbVec2 rot) {
  rbCircleShape* circle = (rbCircleShape*)shape;
  circle->tc = rbVecAdd(p, rbVecRotate(circle->c, rot));
  return rbBoundsForCircle(circle->tc, circle->r);
}

static void rbCircleNearestPoint(rbShape* shape, rbVec2 centre, double radius, rbVec2 q,
                                 rbNearestHit* out) {
  rbVec2 delta = rbVecSub(q, centre);
  // Example: centre (0,0), radius 2, q (3,4) gives d=5, point (1.2,1.6) and distance 3. Inside the
  // circle the distance is negative.
  double d = rbVecLength(delta);
  // At the very centre every direction is as near; report the point along +x.
  rbVec2 point = d != 0.0 ? rbVecAdd(centre, rbVecScale(delta, radius / d))
                          : rbVecAdd(centre, rbV(radius, 0.0));
  *out = rbNearestHit{shape, point, d - radius};
}

static void rbCircleShapeNearestPoint(rbShape* shape, rbVec2 q, rbNearestHit* out) {
  rbCircleShape* circle = (rbCircleShape*)shape;
  rbCircleNearestPoint(shape, circle->tc, circle->r, q, out);
}

// Entry of the segment a-b into the circle; a start inside the circle is no hit.
static void rbCircleSegmentQuery(rbShape* shape, rbVec2 centre, double r, rbVec2 a, rbVec2 b,
                                 rbSegmentHit* out) {
  a = rbVecSub(a, centre);
  b = rbVecSub(b, centre);
  // Solves |a + t(b-a)|² = r² as qa·t² + qb·t + qc = 0 in centre-relative coordinates. When a
  // starts inside, qc is negative and the smaller root is below 0, so it is rejected.
  double qa = rbVecDot(a, a) - 2.0 * rbVecDot(a, b) + rbVecDot(b, b);
  double qb = -2.0 * rbVecDot(a, a) + 2.0 * rbVecDot(a, b);
  double qc = rbVecDot(a, a) - r * r;
  double det = qb * qb - 4.0 * qa * qc;
  if (det >= 0.0) {
    // The smaller root is the entry. Example: r=1, a=(-2,0), b=(2,0) gives qa=16, qb=-16, qc=3,
    // det=64 and t=0.25, so the hit is at (-1,0) with normal (-1,0).
    double t = (-qb - std::sqrt(det)) / (2.0 * qa);
    if (0.0 <= t && t <= 1.0) *out = rbSegmentHit{shape, t, rbVecNormalize(rbVecLerp(a, b, t))};
  }
}

static void rbCircleShapeSegmentQuery(rbShape* shape, rbVec2 a, rbVec2 b, rbSegmentHit* out) {
  rbCircleShape* circle = (rbCircleShape*)shape;
  rbCircleSegmentQuery(shape, circle->tc, circle->r, a, b, out);
}

const rbShapeKindOps rbCircleShapeClass = {
    rbCircleShapeKind,         rbCircleShapeCacheData,    nullptr,
    rbCircleShapeNearestPoint, rbCircleShapeSegmentQuery,
};

rbCircleShape* rbCircleShapeConstruct(rbCircleShape* circle, rbBody* body, double radius,
                                      rbVec2 offset) {
  // tc is not set here; it is first written by a refresh.
  circle->c = offset;
  circle->r = radius;
  rbShapeConstruct(&circle->shape, &rbCircleShapeClass, body);
  return circle;
}

rbShape* rbCircleShapeCreate(rbBody* body, double radius, rbVec2 offset) {
  // The base rbShape is the first member, so the returned pointer is also the block's start, which
  // rbShapeDelete frees and the circle casts rely on.
  rbCircleShape* circle = (rbCircleShape*)rbCalloc(1, sizeof(rbCircleShape));
  return &rbCircleShapeConstruct(circle, body, radius, offset)->shape;
}

void rbCircleShapeChangeRadius(rbShape* shape, double radius) {
  rbAssertHard(shape->klass == &rbCircleShapeClass, "Shape is not a circle shape.");
  ((rbCircleShape*)shape)->r = radius;
}

double rbCircleShapeReadRadius(const rbShape* shape) {
  rbAssertHard(shape->klass == &rbCircleShapeClass, "shape is not a rbCircleShape");
  return ((const rbCircleShape*)shape)->r;
}

// ---- Segments ----------------------------------------------------------------------------------

static rbBounds rbSegShapeCacheData(rbShape* shape, rbVec2 p, rbVec2 rot) {
  rbSegShape* seg = (rbSegShape*)shape;
  // The box of the core line is grown by r on every side. Example: ta (0,0), tb (4,2) and r=1 give
  // (-1,-1)-(5,3).
  seg->ta = rbVecAdd(p, rbVecRotate(seg->a, rot));
  seg->tb = rbVecAdd(p, rbVecRotate(seg->b, rot));
  seg->tn = rbVecRotate(seg->n, rot);
  double r = seg->r;
  return rbBoundsMake(rbFMin(seg->ta.x, seg->tb.x) - r, rbFMin(seg->ta.y, seg->tb.y) - r,
                      rbFMax(seg->ta.x, seg->tb.x) + r, rbFMax(seg->ta.y, seg->tb.y) + r);
}

static void rbSegShapeNearestPoint(rbShape* shape, rbVec2 q, rbNearestHit* out) {
  rbSegShape* seg = (rbSegShape*)shape;
  rbVec2 c = rbClosestPointOnSegment(q, seg->ta, seg->tb);
  rbVec2 delta = rbVecSub(q, c);
  double d = rbVecLength(delta);
  // When q lies on the core line, d is 0: the point stays on that line and the distance is -r.
  rbVec2 point = d != 0.0 ? rbVecAdd(c, rbVecScale(delta, seg->r / d)) : c;
  *out = rbNearestHit{shape, point, d - seg->r};
}

static void rbSegShapeSegmentQuery(rbShape* shape, rbVec2 a, rbVec2 b, rbSegmentHit* out) {
  rbSegShape* seg = (rbSegShape*)shape;
  rbVec2 n = seg->tn;
  double d = rbVecDot(rbVecSub(seg->ta, a), n);
  double r = seg->r;
  // flippedN points from the segment toward a's side, so the face tested is the one a sees first.
  rbVec2 flippedN = d > 0.0 ? rbVecNeg(n) : n;
  rbVec2 segOffset = rbVecSub(rbVecScale(flippedN, r), a);
  rbVec2 movedA = rbVecAdd(seg->ta, segOffset);
  rbVec2 movedB = rbVecAdd(seg->tb, segOffset);
  rbVec2 delta = rbVecSub(b, a);
  // movedA and movedB are the ends of that face, offset by r and taken relative to a. Cross
  // products of opposite sign (or zero) mean the query line passes between them.
  if (rbVecCross(delta, movedA) * rbVecCross(delta, movedB) <= 0.0) {
    // The query crosses the thick segment's side.
    double dOffset = d + (d > 0.0 ? -r : r);
    double ad = -dOffset;
    double bd = rbVecDot(delta, n) - dOffset;
    // ad and bd are the distances of a and b past the face, and the hit needs them strictly on
    // opposite sides. Example with tn (0,1), ends (-1,0),(1,0), r=0.5, a=(0,2), b=(0,-2): d=-2,
    // ad=1.5, bd=-2.5, t=0.375, which lands on y=0.5.
    if (ad * bd < 0.0) *out = rbSegmentHit{shape, ad / (ad - bd), flippedN};
  } else if (r != 0.0) {
    // The query misses the flat face, so the rounded ends are tested as circles. Presetting t to 1
    // lets the earlier hit win, and a miss on both leaves shape null.
    rbSegmentHit atA = {nullptr, 1.0, rbV(0.0, 0.0)};
    rbSegmentHit atB = {nullptr, 1.0, rbV(0.0, 0.0)};
    rbCircleSegmentQuery(shape, seg->ta, r, a, b, &atA);
    rbCircleSegmentQuery(shape, seg->tb, r, a, b, &atB);
    *out = atA.t < atB.t ? atA : atB;
  }
}

const rbShapeKindOps rbSegShapeClass = {
    rbSegShapeKind, rbSegShapeCacheData, nullptr, rbSegShapeNearestPoint, rbSegShapeSegmentQuery,
};

rbSegShape* rbSegShapeConstruct(rbSegShape* seg, rbBody* body, rbVec2 a, rbVec2 b, double radius) {
  seg->a = a;
  seg->b = b;
  // The normal is derived once from the local ends; cacheData only rotates it into tn.
  seg->n = rbVecNormalize(rbVecPerp(rbVecSub(b, a)));
  seg->r = radius;
  seg->aTangent = rbV(0.0, 0.0);
  seg->bTangent = rbV(0.0, 0.0);
  rbShapeConstruct(&seg->shape, &rbSegShapeClass, body);
  return seg;
}

rbShape* rbSegShapeCreate(rbBody* body, rbVec2 a, rbVec2 b, double radius) {
  rbSegShape* seg = (rbSegShape*)rbCalloc(1, sizeof(rbSegShape));
  return &rbSegShapeConstruct(seg, body, a, b, radius)->shape;
}
