#pragma once
// Collision geometry of a body: circles, segments with rounded ends, and convex polygons. Each
// shape caches its world-space geometry and world box, recomputed by rbShapeRefresh from its
// body's position and rotation.

#include <cstdint>

#include "physics/rigid/body.h"
#include "physics/rigid/bounds.h"

struct rbShape;

enum rbShapeKind {
  rbCircleShapeKind = 0,
  rbSegShapeKind = 1,
  rbPolyShapeKind = 2,
  rbShapeKindCount = 3
};

struct rbNearestHit {
  rbShape* shape;  // null when nothing was found
  rbVec2 point;
  double distance;  // negative inside
};

struct rbSegmentHit {
  rbShape* shape;  // null when nothing was hit
  double t;        // fraction along the query segment
  rbVec2 n;        // surface normal at the hit
};

struct rbShapeKindOps {
  rbShapeKind kind;
  // Refreshes the world data and returns the world box.
  rbBounds (*cacheData)(rbShape* shape, rbVec2 p, rbVec2 rot);
  void (*release)(rbShape* shape);  // may be null
  void (*nearestPoint)(rbShape* shape, rbVec2 q, rbNearestHit* out);
  void (*segmentQuery)(rbShape* shape, rbVec2 a, rbVec2 b, rbSegmentHit* out);
};

struct rbShape {
  const rbShapeKindOps* klass;
  rbBody* body;
  rbBounds bounds;
  int32_t sensor;
  double e;  // elasticity
  double u;  // friction
  rbVec2 surfaceV;
  void* userData;
  uint32_t collisionType;
  uint32_t group;   // 0: no group
  uint32_t layers;  // shapes collide only when their masks share a bit
  rbSpace* space;
  rbShape* next;
  rbShape* prev;
  uint32_t id;  // process-wide, in construction order; the broad-phase key and contact-id seed
};

rbShape* rbShapeConstruct(rbShape* shape, const rbShapeKindOps* klass, rbBody* body);
rbBounds rbShapeRefresh(rbShape* shape, rbVec2 p, rbVec2 rot);
inline rbBounds rbShapeGetBounds(const rbShape* shape) { return shape->bounds; }
double rbShapeNearestPoint(rbShape* shape, rbVec2 q, rbNearestHit* out);
bool rbShapeCastSegment(rbShape* shape, rbVec2 a, rbVec2 b, rbSegmentHit* out);
bool rbShapeContainsPoint(rbShape* shape, rbVec2 q);
void rbShapeRelease(rbShape* shape);
void rbShapeDelete(rbShape* shape);  // null is accepted

// Circles.
struct rbCircleShape {
  rbShape shape;
  rbVec2 c;   // offset from the body
  rbVec2 tc;  // world centre
  double r;
};
extern const rbShapeKindOps rbCircleShapeClass;
rbCircleShape* rbCircleShapeConstruct(rbCircleShape* circle, rbBody* body, double radius,
                                      rbVec2 offset);
rbShape* rbCircleShapeCreate(rbBody* body, double radius, rbVec2 offset);
// Neither refreshes the box: the caller reindexes the shape.
void rbCircleShapeChangeRadius(rbShape* shape, double radius);
double rbCircleShapeReadRadius(const rbShape* shape);

// Segments: the line from a to b thickened by r, with rounded ends.
struct rbSegShape {
  rbShape shape;
  rbVec2 a, b, n;     // local
  rbVec2 ta, tb, tn;  // world
  double r;
  rbVec2 aTangent, bTangent;  // reserved for neighbouring segments; always zero
};
extern const rbShapeKindOps rbSegShapeClass;
rbSegShape* rbSegShapeConstruct(rbSegShape* seg, rbBody* body, rbVec2 a, rbVec2 b, double radius);
rbShape* rbSegShapeCreate(rbBody* body, rbVec2 a, rbVec2 b, double radius);

// Convex polygons, vertices clockwise in a y-up frame; edge i runs from vertex i to vertex i+1
// and its plane normal points outward.
struct rbPlane {
  rbVec2 n;
  double d;
};
struct rbPolyShape {
  rbShape shape;
  int32_t numVerts;
  rbVec2* verts;  // local; the world copy follows in the same allocation
  rbVec2* tVerts;
  rbPlane* planes;  // local; the world copy follows in the same allocation
  rbPlane* tPlanes;
};
const rbShapeKindOps* rbPolyShapeGetClass();
// False when some three consecutive vertices turn counter-clockwise; collinear points pass.
bool rbPolyValidate(const rbVec2* verts, int numVerts);
rbPolyShape* rbPolyShapeConstruct(rbPolyShape* poly, rbBody* body, int numVerts,
                                  const rbVec2* verts, rbVec2 offset);
// The engine's triangles: three vertices.
rbShape* rbPolyShapeCreate(rbBody* body, const rbVec2* verts, rbVec2 offset);
rbPolyShape* rbBoxShapeConstructBounds(rbPolyShape* poly, rbBody* body, rbBounds box);
rbPolyShape* rbBoxShapeConstruct(rbPolyShape* poly, rbBody* body, double width, double height);
rbShape* rbBoxShapeCreate(rbBody* body, double width, double height);
int rbPolyShapeGetNumVerts(const rbShape* shape);
rbVec2 rbPolyShapeReadVert(const rbShape* shape, int idx);
// The box is not refreshed: the caller reindexes the shape.
void rbPolyShapeReplaceVerts(rbShape* shape, int numVerts, const rbVec2* verts, rbVec2 offset);
inline bool rbPolyShapeContainsVert(const rbPolyShape* poly, rbVec2 v) {
  for (int i = 0; i < poly->numVerts; i++)
    if (rbVecDot(poly->tPlanes[i].n, v) - poly->tPlanes[i].d > 0.0) return false;
  return true;
}

inline double rbBoxMoment(double mass, double width, double height) {
  return mass * (width * width + height * height) / 12.0;
}
