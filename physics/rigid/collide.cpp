/*
 * Runs the narrow phase for circles, segments and polygons: rbCollidePair picks a routine from a
 * table by the two shapes' kinds and hands it a writer over the caller's buffer. Each routine
 * returns without contacts as soon as it finds a separating axis. Otherwise it writes points,
 * normals from the first shape to the second, negative depths and ids. Polygon tests measure
 * vertices against the transformed planes, and ids hash a shape's id with a vertex index so that
 * the same corner keeps its id from step to step.
 */
#include "physics/rigid/collide_internal.h"

// Contacts go straight into the caller's buffer through a counter: once four exist, a further
// contact overwrites the fourth.
struct rbContactWriter {
  rbSolverContact* contacts;
  int count;
};

static void rbAddContact(rbContactWriter* out, rbVec2 p, rbVec2 n, double dist, rbHashValue id) {
  // count stops at the maximum, so rbCollidePair never reports more than four contacts.
  int slot =
      out->count < RB_MAX_CONTACTS_PER_ARBITER ? out->count++ : RB_MAX_CONTACTS_PER_ARBITER - 1;
  rbSolverContact* con = &out->contacts[slot];
  rbSolverContactInit(con, p, n, dist, id);
}

// Two circles (or a circle and a rounded point); id 0.
static bool rbCircleQuery(rbVec2 p1, rbVec2 p2, double r1, double r2, rbContactWriter* out) {
  double mindist = r1 + r2;
  rbVec2 delta = rbVecSub(p2, p1);
  // Comparing squared lengths skips the square root for pairs that do not touch.
  if (rbVecLengthSq(delta) >= mindist * mindist) return false;
  double dist = rbVecLength(delta);
  double divisor = dist != 0.0 ? dist : INFINITY;
  // The point lies midway between the two surfaces. For p1 (0,0), p2 (3,0), r1 3 and r2 1, the
  // scale is 0.5 + 1/3, which gives the point (2.5,0) between a's surface at 3 and b's at 2, with
  // depth -1. With coincident centres, the infinite divisor leaves p1 itself and the normal falls
  // back to +x.
  rbVec2 point = rbVecAdd(p1, rbVecScale(delta, 0.5 + (r1 - 0.5 * mindist) / divisor));
  rbVec2 normal = dist != 0.0 ? rbV(delta.x / dist, delta.y / dist) : rbV(1.0, 0.0);
  rbAddContact(out, point, normal, dist - mindist, 0);
  return true;
}

static void rbCircleToCircle(const rbShape* a, const rbShape* b, rbContactWriter* out) {
  const rbCircleShape* c1 = (const rbCircleShape*)a;
  const rbCircleShape* c2 = (const rbCircleShape*)b;
  rbCircleQuery(c1->tc, c2->tc, c1->r, c2->r, out);
}

static void rbCircleToSegment(const rbShape* a, const rbShape* b, rbContactWriter* out) {
  const rbCircleShape* circle = (const rbCircleShape*)a;
  const rbSegShape* seg = (const rbSegShape*)b;
  rbVec2 segDelta = rbVecSub(seg->tb, seg->ta);
  // t is the clamped fraction along the segment of the point nearest the circle's centre, so the
  // segment acts as a circle of its radius at that point.
  double t =
      rbFClamp01(rbVecDot(segDelta, rbVecSub(circle->tc, seg->ta)) / rbVecLengthSq(segDelta));
  rbVec2 closest = rbVecAdd(seg->ta, rbVecScale(segDelta, t));
  rbCircleQuery(circle->tc, closest, circle->r, seg->r, out);
}

static void rbCircleToPoly(const rbShape* a, const rbShape* b, rbContactWriter* out) {
  const rbCircleShape* circle = (const rbCircleShape*)a;
  const rbPolyShape* poly = (const rbPolyShape*)b;
  rbVec2 c = circle->tc;
  double r = circle->r;
  int mini = 0;
  double min = rbVecDot(poly->tPlanes[0].n, c) - poly->tPlanes[0].d - r;
  for (int i = 0; i < poly->numVerts; i++) {
    // dist is how far the circle's near surface lies outside plane i. Any positive value separates
    // the shapes, and the largest marks the face of least penetration.
    double dist = rbVecDot(poly->tPlanes[i].n, c) - poly->tPlanes[i].d - r;
    if (dist > 0.0) return;
    if (dist > min) {
      min = dist;
      mini = i;
    }
  }
  rbVec2 n = poly->tPlanes[mini].n;
  rbVec2 va = poly->tVerts[mini];
  rbVec2 vb = poly->tVerts[(mini + 1) % poly->numVerts];
  // Crossing with n places each point along the face's tangent. A centre below dtb touches corner
  // vb, one at or above dta touches va, and one between touches the face, with the point halfway
  // through the overlap and the normal pointing into the polygon.
  double dt = rbVecCross(n, c);
  double dta = rbVecCross(n, va);
  double dtb = rbVecCross(n, vb);
  if (dt < dtb) {
    rbCircleQuery(c, vb, r, 0.0, out);
  } else if (dt < dta) {
    rbAddContact(out, rbVecSub(c, rbVecScale(n, r + min / 2.0)), rbVecNeg(n), min, 0);
  } else {
    rbCircleQuery(c, va, r, 0.0, out);
  }
}

// The least projection of the polygon's vertices on n, measured from the line at d.
static double rbPolyValueOnAxis(const rbPolyShape* poly, rbVec2 n, double d) {
  double min = INFINITY;
  for (int i = 0; i < poly->numVerts; i++) min = rbFMin(min, rbVecDot(n, poly->tVerts[i]));
  return min - d;
}

static double rbSegValueOnAxis(const rbSegShape* seg, rbVec2 n, double d) {
  double a = rbVecDot(n, seg->ta) - seg->r;
  double b = rbVecDot(n, seg->tb) - seg->r;
  return rbFMin(a, b) - d;
}

// Polygon vertices lying behind the segment's face on the side given by coef.
static void rbPointsBehindSeg(const rbSegShape* seg, const rbPolyShape* poly, double dist,
                              double coef, rbContactWriter* out) {
  double dta = rbVecCross(seg->tn, seg->ta);
  double dtb = rbVecCross(seg->tn, seg->tb);
  rbVec2 n = rbVecScale(seg->tn, coef);
  // limit is the face line on the chosen side, pushed out by the radius. The cross-product test
  // keeps only vertices that lie between the segment's two ends.
  double limit = rbVecDot(seg->tn, seg->ta) * coef + seg->r;
  for (int i = 0; i < poly->numVerts; i++) {
    rbVec2 v = poly->tVerts[i];
    if (rbVecDot(v, n) < limit) {
      double dt = rbVecCross(seg->tn, v);
      if (dta >= dt && dt >= dtb)
        rbAddContact(out, v, n, dist, rbPairHash(poly->shape.id, (rbHashValue)i));
    }
  }
}

static void rbSegmentToPoly(const rbShape* a, const rbShape* b, rbContactWriter* out) {
  const rbSegShape* seg = (const rbSegShape*)a;
  const rbPolyShape* poly = (const rbPolyShape*)b;
  double r = seg->r;
  double segD = rbVecDot(seg->tn, seg->ta);
  double minNorm = rbPolyValueOnAxis(poly, seg->tn, segD) - r;
  double minNeg = rbPolyValueOnAxis(poly, rbVecNeg(seg->tn), -segD) - r;
  // minNorm and minNeg are how far the polygon reaches past each side of the rounded segment; a
  // positive one means the polygon lies wholly clear of that side.
  if (minNeg > 0.0 || minNorm > 0.0) return;

  int mini = 0;
  double polyMin = rbSegValueOnAxis(seg, poly->tPlanes[0].n, poly->tPlanes[0].d);
  for (int i = 0; i < poly->numVerts; i++) {
    double dist = rbSegValueOnAxis(seg, poly->tPlanes[i].n, poly->tPlanes[i].d);
    if (dist > 0.0) return;
    if (dist > polyMin) {
      polyMin = dist;
      mini = i;
    }
  }

  rbVec2 polyN = rbVecNeg(poly->tPlanes[mini].n);
  // The segment's ends, pushed out by the radius toward the polygon, become contacts when they lie
  // inside it, and ids 0 and 1 keep the two ends apart.
  rbVec2 va = rbVecAdd(seg->ta, rbVecScale(polyN, r));
  rbVec2 vb = rbVecAdd(seg->tb, rbVecScale(polyN, r));
  if (rbPolyShapeContainsVert(poly, va))
    rbAddContact(out, va, polyN, polyMin, rbPairHash(seg->shape.id, 0));
  if (rbPolyShapeContainsVert(poly, vb))
    rbAddContact(out, vb, polyN, polyMin, rbPairHash(seg->shape.id, 1));

  // The segment's own face adds contacts when its penetration is no deeper than the polygon
  // face's, using the side with the shallower penetration.
  if (minNorm >= polyMin || minNeg >= polyMin) {
    if (minNorm > minNeg)
      rbPointsBehindSeg(seg, poly, minNorm, 1.0, out);
    else
      rbPointsBehindSeg(seg, poly, minNeg, -1.0, out);
  }

  // No face contact: the segment's rounded ends may still touch the nearest polygon corner.
  if (out->count == 0) {
    rbVec2 v1 = poly->tVerts[mini];
    rbVec2 v2 = poly->tVerts[(mini + 1) % poly->numVerts];
    // Each corner check returns on its first hit, so at most one rounded-end contact is written.
    if (rbCircleQuery(seg->ta, v1, r, 0.0, out)) return;
    if (rbCircleQuery(seg->tb, v1, r, 0.0, out)) return;
    if (rbCircleQuery(seg->ta, v2, r, 0.0, out)) return;
    rbCircleQuery(seg->tb, v2, r, 0.0, out);
  }
}

// The axis of P1 along which P2 reaches out least; false when P2 is separated.
static bool rbPolyMinSeparatingAxis(const rbPolyShape* p1, const rbPolyShape* p2, int* axis,
                                    double* value) {
  int mini = 0;
  double min = rbPolyValueOnAxis(p2, p1->tPlanes[0].n, p1->tPlanes[0].d);
  if (min > 0.0) return false;
  // Starting at 1 is enough because plane 0 was measured above.
  for (int i = 1; i < p1->numVerts; i++) {
    double dist = rbPolyValueOnAxis(p2, p1->tPlanes[i].n, p1->tPlanes[i].d);
    if (dist > 0.0) return false;
    if (dist > min) {
      min = dist;
      mini = i;
    }
  }
  *axis = mini;
  *value = min;
  return true;
}

// Whether v is inside poly, counting only the planes that face along n.
static bool rbPolyContainsVertPartial(const rbPolyShape* poly, rbVec2 v, rbVec2 n) {
  for (int i = 0; i < poly->numVerts; i++) {
    if (rbVecDot(poly->tPlanes[i].n, n) < 0.0) continue;
    if (rbVecDot(poly->tPlanes[i].n, v) - poly->tPlanes[i].d > 0.0) return false;
  }
  return true;
}

static void rbPolyToPoly(const rbShape* a, const rbShape* b, rbContactWriter* out) {
  const rbPolyShape* p1 = (const rbPolyShape*)a;
  const rbPolyShape* p2 = (const rbPolyShape*)b;
  int mini1, mini2;
  double min1, min2;
  if (!rbPolyMinSeparatingAxis(p1, p2, &mini1, &min1)) return;
  if (!rbPolyMinSeparatingAxis(p2, p1, &mini2, &min2)) return;
  // The shallower of the two penetrations picks the axis, and p2's normal is negated so n still
  // points from p1 to p2.
  rbVec2 n = min1 > min2 ? p1->tPlanes[mini1].n : rbVecNeg(p2->tPlanes[mini2].n);
  double dist = min1 > min2 ? min1 : min2;

  for (int i = 0; i < p1->numVerts; i++)
    if (rbPolyShapeContainsVert(p2, p1->tVerts[i]))
      rbAddContact(out, p1->tVerts[i], n, dist, rbPairHash(p1->shape.id, (rbHashValue)i));
  for (int i = 0; i < p2->numVerts; i++)
    if (rbPolyShapeContainsVert(p1, p2->tVerts[i]))
      rbAddContact(out, p2->tVerts[i], n, dist, rbPairHash(p2->shape.id, (rbHashValue)i));
  if (out->count > 0) return;

  // Nothing strictly inside (edges crossing without a buried vertex): count only the planes
  // that face the other polygon.
  rbVec2 negN = rbVecNeg(n);
  for (int i = 0; i < p1->numVerts; i++)
    if (rbPolyContainsVertPartial(p2, p1->tVerts[i], negN))
      rbAddContact(out, p1->tVerts[i], n, dist, rbPairHash(p1->shape.id, (rbHashValue)i));
  for (int i = 0; i < p2->numVerts; i++)
    if (rbPolyContainsVertPartial(p1, p2->tVerts[i], n))
      rbAddContact(out, p2->tVerts[i], n, dist, rbPairHash(p2->shape.id, (rbHashValue)i));
}

typedef void (*rbCollideFunc)(const rbShape* a, const rbShape* b, rbContactWriter* out);

// Indexed by a's kind + 3 * b's kind; segments never collide with segments.
static const rbCollideFunc rbCollideTable[rbShapeKindCount * rbShapeKindCount] = {
    rbCircleToCircle, nullptr,        nullptr,         rbCircleToSegment, nullptr,
    nullptr,          rbCircleToPoly, rbSegmentToPoly, rbPolyToPoly,
};

int rbCollidePair(const rbShape* a, const rbShape* b, rbSolverContact* contacts) {
  // By the table's order the kinds run circle, segment, polygon, so only pairs whose a kind is not
  // above b's have a routine. Other pairs, and segment against segment, return 0 without writing
  // to the buffer.
  rbCollideFunc func = rbCollideTable[a->klass->kind + rbShapeKindCount * b->klass->kind];
  if (!func) return 0;
  rbContactWriter out = {contacts, 0};
  func(a, b, &out);
  return out.count;
}
