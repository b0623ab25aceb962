/*
 * Builds convex polygon shapes from caller vertices and serves the shape kind's callbacks through
 * polyClass. Setup stores body-local vertices and edge planes in the first half of two zero-filled
 * arrays. The second halves, tVerts and tPlanes, hold world copies that rbPolyShapeCacheData
 * rewrites from the body's position and rotation, returning their bounds. The nearest-point and
 * segment queries read only those world copies, so they see the pose from the last cache pass.
 * Release frees each array once because its world half lives inside the same allocation.
 */
#include <cstdlib>

#include "physics/rigid/lanes_internal.h"
#include "physics/rigid/report.h"
#include "physics/rigid/shape.h"

// Every body's shapes are moved each step, so this runs with each vector in one register. A
// turn by rot is x * rot + y * rot's perpendicular, the same products and sums as rbVecRotate, and
// the lanes' min and max pick as rbFMin and rbFMax do.
static rbBounds rbPolyShapeCacheData(rbShape* shape, rbVec2 p, rbVec2 rot) {
  rbPolyShape* poly = (rbPolyShape*)shape;
  const __m128d r = rbLanesOf(rot);
  const __m128d rPerp = rbLanesPerp(r);
  const __m128d at = rbLanesOf(p);
  auto turn = [&](rbVec2 v) {
    const __m128d lanes = rbLanesOf(v);
    // unpacklo copies x into both lanes and unpackhi copies y, so the lambda forms x * r + y *
    // rPerp; with rot (0, 1) and v (1, 0) the y term vanishes and the result is (0, 1).
    return _mm_add_pd(_mm_mul_pd(_mm_unpacklo_pd(lanes, lanes), r),
                      _mm_mul_pd(_mm_unpackhi_pd(lanes, lanes), rPerp));
  };
  const int count = poly->numVerts;
  const rbPlane* planes = poly->planes;
  rbPlane* tPlanes = poly->tPlanes;
  for (int i = 0; i < count; i++) {
    const __m128d n = turn(planes[i].n);
    // Moving every point by at adds n·at to n·x, so the world offset is the local d plus at·n; a
    // plane with d 2 and turned normal (1, 0) at p (3, 5) gets d 5.
    tPlanes[i] = rbPlane{rbVecOf(n), rbLanesDot(at, n) + planes[i].d};
  }
  const rbVec2* verts = poly->verts;
  rbVec2* tVerts = poly->tVerts;
  // Starting at +inf and -inf lets the first vertex set both corners; with no vertices the bounds
  // stay inverted.
  __m128d lo = _mm_set1_pd(INFINITY);
  __m128d hi = _mm_set1_pd(-INFINITY);
  for (int i = 0; i < count; i++) {
    const __m128d v = _mm_add_pd(at, turn(verts[i]));
    tVerts[i] = rbVecOf(v);
    lo = _mm_min_pd(lo, v);
    hi = _mm_max_pd(hi, v);
  }
  const rbVec2 min = rbVecOf(lo);
  const rbVec2 max = rbVecOf(hi);
  return rbBoundsMake(min.x, min.y, max.x, max.y);
}

static void rbPolyShapeRelease(rbShape* shape) {
  rbPolyShape* poly = (rbPolyShape*)shape;
  std::free(poly->verts);
  std::free(poly->planes);
  poly->verts = poly->tVerts = nullptr;
  poly->planes = poly->tPlanes = nullptr;
}

static void rbPolyShapeNearestPoint(rbShape* shape, rbVec2 q, rbNearestHit* out) {
  rbPolyShape* poly = (rbPolyShape*)shape;
  int count = poly->numVerts;
  if (count <= 0) return;  // no edge to be near
  bool outside = false;
  double minDist = INFINITY;
  rbVec2 nearest = rbV(0.0, 0.0);
  // Starts from the last vertex so the first pass covers the closing edge back to vertex 0.
  rbVec2 a = poly->tVerts[count - 1];
  for (int i = 0; i < count; i++) {
    rbVec2 b = poly->tVerts[i];
    // A positive value on any edge plane puts q outside, and outside points get a positive
    // distance while inside points get a negative one.
    if (rbVecDot(poly->tPlanes[i].n, q) - poly->tPlanes[i].d > 0.0) outside = true;
    rbVec2 closest = rbClosestPointOnSegment(q, a, b);
    double dist = rbVecDist(q, closest);
    if (dist < minDist) {
      minDist = dist;
      nearest = closest;
    }
    a = b;
  }
  *out = rbNearestHit{shape, nearest, outside ? minDist : -minDist};
}

static void rbPolyShapeSegmentQuery(rbShape* shape, rbVec2 a, rbVec2 b, rbSegmentHit* out) {
  rbPolyShape* poly = (rbPolyShape*)shape;
  int count = poly->numVerts;
  for (int i = 0; i < count; i++) {
    rbVec2 n = poly->tPlanes[i].n;
    double an = rbVecDot(a, n);
    if (poly->tPlanes[i].d > an) continue;  // a lies behind this edge
    double bn = rbVecDot(b, n);
    // This is the fraction of the segment where it meets the plane n·x = d.
    double t = (poly->tPlanes[i].d - an) / (bn - an);
    // The negated test also drops a NaN from 0/0 when the segment runs along the plane, and drops
    // ±inf when it runs parallel beside it.
    if (!(0.0 <= t && t <= 1.0)) continue;
    rbVec2 point = rbVecLerp(a, b, t);
    // dt measures a point's position along the edge, so the hit counts only between the positions
    // of the edge's two end vertices; out is left untouched when no edge qualifies.
    double dt = -rbVecCross(n, point);
    double dtMin = -rbVecCross(n, poly->tVerts[i]);
    double dtMax = -rbVecCross(n, poly->tVerts[(i + 1) % count]);
    if (dtMin <= dt && dt <= dtMax) *out = rbSegmentHit{shape, t, n};
  }
}

// The accessors below recognize a poly shape by comparing a shape's klass to this object's
// address.
static const rbShapeKindOps polyClass = {
    rbPolyShapeKind,         rbPolyShapeCacheData,    rbPolyShapeRelease,
    rbPolyShapeNearestPoint, rbPolyShapeSegmentQuery,
};

const rbShapeKindOps* rbPolyShapeGetClass() { return &polyClass; }

// Every run of three consecutive vertices must have a non-positive cross product, and collinear
// runs pass; for the 2 by 2 box, (-1,-1), (-1,1), (1,1) gives (0,2) × (2,2) = -4. With zero
// vertices the loop never runs and the result is true.
bool rbPolyValidate(const rbVec2* verts, int numVerts) {
  for (int i = 0; i < numVerts; i++) {
    rbVec2 a = verts[i];
    rbVec2 b = verts[(i + 1) % numVerts];
    rbVec2 c = verts[(i + 2) % numVerts];
    if (rbVecCross(rbVecSub(b, a), rbVecSub(c, a)) > 0.0) return false;
  }
  return true;
}

static void rbPolyShapeSetUpVerts(rbPolyShape* poly, int numVerts, const rbVec2* verts,
                                  rbVec2 offset) {
  // The check runs before any allocation, so rejected input aborts without leaving half-built
  // arrays.
  rbAssertHard(rbPolyValidate(verts, numVerts),
               "Polygon is concave or has a reversed winding. Consider using rbConvexHull() or "
               "RB_CONVEX_HULL().");
  poly->numVerts = numVerts;
  // One allocation holds both the local half and the world half, which is why Release frees only
  // verts and planes.
  poly->verts = (rbVec2*)rbCalloc(2 * (size_t)numVerts, sizeof(rbVec2));
  poly->tVerts = poly->verts + numVerts;
  poly->planes = (rbPlane*)rbCalloc(2 * (size_t)numVerts, sizeof(rbPlane));
  poly->tPlanes = poly->planes + numVerts;
  for (int i = 0; i < numVerts; i++) {
    rbVec2 a = rbVecAdd(offset, verts[i]);
    rbVec2 b = rbVecAdd(offset, verts[(i + 1) % numVerts]);
    // Plane i belongs to the edge from vertex i to vertex i+1, and d = n·a puts that edge on n·x =
    // d. The offset is added first, so both the vertices and the planes include it.
    rbVec2 n = rbVecNormalize(rbVecPerp(rbVecSub(b, a)));
    poly->verts[i] = a;
    poly->planes[i] = rbPlane{n, rbVecDot(n, a)};
  }
}

rbPolyShape* rbPolyShapeConstruct(rbPolyShape* poly, rbBody* body, int numVerts,
                                  const rbVec2* verts, rbVec2 offset) {
  rbPolyShapeSetUpVerts(poly, numVerts, verts, offset);
  rbShapeConstruct(&poly->shape, &polyClass, body);
  return poly;
}

rbShape* rbPolyShapeCreate(rbBody* body, const rbVec2* verts, rbVec2 offset) {
  rbPolyShape* poly = (rbPolyShape*)rbCalloc(1, sizeof(rbPolyShape));
  return &rbPolyShapeConstruct(poly, body, 3, verts, offset)->shape;
}

rbPolyShape* rbBoxShapeConstructBounds(rbPolyShape* poly, rbBody* body, rbBounds box) {
  // Left-bottom, left-top, right-top, right-bottom is the winding that rbPolyValidate accepts.
  rbVec2 verts[4] = {rbV(box.l, box.b), rbV(box.l, box.t), rbV(box.r, box.t), rbV(box.r, box.b)};
  return rbPolyShapeConstruct(poly, body, 4, verts, rbV(0.0, 0.0));
}

rbPolyShape* rbBoxShapeConstruct(rbPolyShape* poly, rbBody* body, double width, double height) {
  return rbBoxShapeConstructBounds(
      poly, body, rbBoundsMake(-width / 2.0, -height / 2.0, width / 2.0, height / 2.0));
}

rbShape* rbBoxShapeCreate(rbBody* body, double width, double height) {
  rbPolyShape* poly = (rbPolyShape*)rbCalloc(1, sizeof(rbPolyShape));
  return &rbBoxShapeConstruct(poly, body, width, height)->shape;
}

int rbPolyShapeGetNumVerts(const rbShape* shape) {
  rbAssertHard(shape->klass == &polyClass, "Shape is not a poly shape.");
  return ((const rbPolyShape*)shape)->numVerts;
}

rbVec2 rbPolyShapeReadVert(const rbShape* shape, int idx) {
  rbAssertHard(shape->klass == &polyClass, "Shape is not a poly shape.");
  rbAssertHard(0 <= idx && idx < rbPolyShapeGetNumVerts(shape), "Index out of range.");
  // Returns the stored local vertex, with its construction offset, not the world copy.
  return ((const rbPolyShape*)shape)->verts[idx];
}

void rbPolyShapeReplaceVerts(rbShape* shape, int numVerts, const rbVec2* verts, rbVec2 offset) {
  rbAssertHard(shape->klass == &polyClass, "Shape is not a poly shape.");
  // The old arrays are freed before setup allocates new ones, so the vertex count may change.
  rbPolyShapeRelease(shape);
  rbPolyShapeSetUpVerts((rbPolyShape*)shape, numVerts, verts, offset);
}
