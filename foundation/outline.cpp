/*
 * Builds outline edges with their normals, bounds and extents, then answers three queries on them
 * once a shape transform places them. The Add methods only append edges and only ever grow the
 * bounding radius and extents; the queries read the edges without changing them.
 * GetProjectionCorners picks one silhouette point on each side of the light and pushes both away
 * from it. BuildProjectionGeometry emits a quad for each edge whose facing value is not negative,
 * sharing vertices between chained edges. TestRayIntersection meets the ray with each edge's line
 * and keeps only the points that fall within the edge.
 */
#include "foundation/outline.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "foundation/streams.h"

namespace {

// Past this many edges an outline is taken for corrupted data; the test still runs through.
constexpr std::size_t kSaneEdgeCount = 100000;

// How far FarPoint pushes a silhouette corner away from the light.
constexpr float kFarDistance = 500.0f;

// Returns the corner moved kFarDistance along the light-to-corner direction, with w = 1. Example:
// light (0,0,0) and corner (3,4,0) give the direction (0.6,0.8,0) and the far point (303,404,0).
Vector4 FarPoint(const Vector4& corner, const Vector4& light) {
  Vector3 away{corner.x - light.x, corner.y - light.y, corner.z - light.z};
  Vector3Normalize(away);
  return {corner.x + kFarDistance * away.x, corner.y + kFarDistance * away.y,
          corner.z + kFarDistance * away.z, 1.0f};
}

}  // namespace

// Only prints a notice, under the stream lock; nothing is released.
template <class Policy>
void BaseGeometryC<Policy>::Release() {
  StreamLockC lock(StreamMutex());
  std::cout << "NOTHING CALLED FOR BaseGeometryC::Release!" << std::endl;
}

// The normal (-dy, dx) / length lies to the left of a -> b; mid and length are kept in local
// units. Example: a (0,0) and b (2,0) give mid (1,0), normal (0,1) and length 2.
template <class Policy>
void OutlineC<Policy>::AddEdge(float ax, float ay, float bx, float by) {
  const float dx = bx - ax;
  const float dy = by - ay;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A degenerate edge keeps the unnormalised (zero) normal instead of dividing by 0.
  const float scale = length != 0.0f ? 1.0f / length : 1.0f;
  edges.push_back(
      {(ax + bx) * 0.5f, (ay + by) * 0.5f, -dy * scale, dx * scale, length, ax, ay, bx, by});
  // The radius is the endpoint farthest from the local origin, and each extent is twice the
  // largest absolute coordinate, so it describes a box centred on the origin; an edge with x in
  // [-3, 1] makes extentX at least 6.
  boundingRadius =
      std::max({boundingRadius, std::sqrt(ax * ax + ay * ay), std::sqrt(bx * bx + by * by)});
  extentX = std::max(extentX, 2.0f * std::max(std::fabs(ax), std::fabs(bx)));
  extentY = std::max(extentY, 2.0f * std::max(std::fabs(ay), std::fabs(by)));
}

template <class Policy>
void OutlineC<Policy>::AddTriangle(const Vector2& a, const Vector2& b, const Vector2& c) {
  // The edges are chained head to tail, so BuildProjectionGeometry can join consecutive lit edges
  // through shared vertices.
  AddEdge(a.x, a.y, b.x, b.y);
  AddEdge(b.x, b.y, c.x, c.y);
  AddEdge(c.x, c.y, a.x, a.y);
}

template <class Policy>
void OutlineC<Policy>::AddBoxCorners(float x0, float y0, float x1, float y1) {
  // The edges do not run in chain order: with distinct corners, no edge's end is the next edge's
  // start, so each lit box edge gets its own quad.
  AddEdge(x1, y1, x0, y1);
  AddEdge(x1, y0, x1, y1);
  AddEdge(x0, y0, x1, y0);
  AddEdge(x0, y1, x0, y0);
}

template <class Policy>
void OutlineC<Policy>::AddBoxCentered(float width, float height, const Vector2& offset) {
  // Example: width 4 and offset.x 1 give hx = 3, a box from -3 to 3.
  const float hx = width * 0.5f + offset.x;
  const float hy = height * 0.5f + offset.y;
  AddEdge(hx, hy, -hx, hy);
  AddEdge(hx, -hy, hx, hy);
  AddEdge(-hx, -hy, hx, -hy);
  AddEdge(-hx, hy, -hx, -hy);
}

template <class Policy>
void OutlineC<Policy>::GetProjectionCorners(const ShapeTransformC& transform, Vector4 light,
                                            Vector4* corners) const {
  // Without edges the corners are left as the caller had them.
  if (edges.empty()) return;
  const ShapePlacementC place(transform);
  // u points from the light to the shape's origin, which sits at z = 0; only its x and y enter the
  // comparison below.
  Vector3 u{transform.x - light.x, transform.y - light.y, 0.0f - light.z};
  Vector3Normalize(u);

  // Per side, the point seen at the widest angle from the shape's centre wins.
  Vector4 side[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  // The start values lie above any cosine, which is at most 1, so the first point on each side
  // always wins; a side that receives no point keeps the origin.
  float best[2] = {30.0f, 30.0f};
  for (const OutlineEdgeC& edge : edges) {
    const Vector2 a = place.ToWorld({edge.ax, edge.ay});
    Vector2 v{a.x - light.x, a.y - light.y};
    Vector2Normalize(v);
    const float cross = u.x * v.y - u.y * v.x;
    const float cosine = u.x * v.x + u.y * v.y;
    // The sign of the cross product tells which side of the centre line the point lies on, and a
    // smaller cosine means a wider angle. Example: light (0,0,0), centre (10,0) and point (10,5)
    // give a cross of 0.447, so the point goes to side 1.
    const int s = cross <= 0.0f ? 0 : 1;
    if (cosine < best[s]) {
      best[s] = cosine;
      side[s] = {a.x, a.y, 0.0f, 0.0f};
    }
  }
  corners[0] = side[0];
  corners[1] = side[1];
  // The far points come in crossed order, so corners 0 to 3 run round the shadow quad.
  corners[2] = FarPoint(side[1], light);
  corners[3] = FarPoint(side[0], light);
}

template <class Policy>
void OutlineC<Policy>::BuildProjectionGeometry(const ShapeTransformC& transform,
                                               const Vector2& light, float extrusion,
                                               std::vector<Vector2>& vertices,
                                               std::vector<uint32_t>& indices,
                                               std::vector<float>& values) const {
  const ShapePlacementC place(transform);
  const Vector2 position{transform.x, transform.y};
  // l is the light relative to the shape's position, so edge points stay untranslated until aWorld
  // and bWorld add the position back.
  const Vector2 l = light - position;
  const bool rotated = transform.rotation != 0.0f;
  // Applies mirror and scale first, then rotation only when there is some.
  auto orient = [&](float px, float py) {
    const Vector2 local{(transform.mirror ? -px : px) * transform.scaleX, py * transform.scaleY};
    return rotated ? place.Rotate(local) : local;
  };

  bool previousAdded = false;
  const OutlineEdgeC* previous = nullptr;
  for (const OutlineEdgeC& edge : edges) {
    const Vector2 a = orient(edge.ax, edge.ay);
    const Vector2 b = orient(edge.bx, edge.by);
    const Vector2 e = b - a;
    // This is the 2-D cross product of e and (a - l), up to sign; an edge where it is negative is
    // skipped and breaks the chain.
    float facing = (a.y - l.y) * e.x - (a.x - l.x) * e.y;
    // Mirroring reverses the winding, so the same edge faces the other way.
    if (transform.mirror) facing = -facing;
    // The endpoints are compared exactly and in local coordinates, so only edges that share an
    // endpoint bit for bit can join; previous is updated even for skipped edges.
    const bool joins = previousAdded && edge.ax == previous->bx && edge.ay == previous->by;
    previous = &edge;
    if (facing < 0.0f) {
      previousAdded = false;
      continue;
    }
    const Vector2 aWorld = a + position;
    const Vector2 bWorld = b + position;
    // The far side moves away from the light by extrusion times the vertex's offset from it, so
    // points farther from the light are pushed farther.
    const Vector2 aFar = aWorld + (a - l) * extrusion;
    const Vector2 bFar = bWorld + (b - l) * extrusion;
    const uint32_t n = static_cast<uint32_t>(vertices.size());
    if (joins) {
      // The previous quad already holds this edge's start and its extrusion.
      vertices.insert(vertices.end(), {bFar, bWorld});
      values.insert(values.end(), {1.0f, 1.0f});
      // Both branches end with bFar then bWorld, so n - 2 and n - 1 here are this edge's aFar and
      // aWorld, and the two triangles keep the unjoined quad's winding.
      indices.insert(indices.end(), {n - 1, n - 2, n, n, n + 1, n - 1});
    } else {
      vertices.insert(vertices.end(), {aWorld, aFar, bFar, bWorld});
      values.insert(values.end(), {1.0f, 1.0f, 1.0f, 1.0f});
      // The vertices are aWorld, aFar, bFar and bWorld, with triangles (0,1,2) and (2,3,0). values
      // gets one 1 per vertex and stays parallel to vertices.
      indices.insert(indices.end(), {n, n + 1, n + 2, n + 2, n + 3, n});
    }
    previousAdded = true;
  }
}

template <class Policy>
bool OutlineC<Policy>::TestRayIntersection(const ShapeTransformC& transform, const Vector2& origin,
                                           Vector3& direction, float maxDistance,
                                           std::vector<RayHitC>& hits) const {
  Vector3Normalize(direction);
  const ShapePlacementC place(transform);
  const bool scaled = transform.scaleX != 1.0f || transform.scaleY != 1.0f;
  bool hit = false;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    // Each edge past kSaneEdgeCount is reported once, and the test still covers all of them.
    if (i >= kSaneEdgeCount) {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: sanity check fained in "
                   << VP_METHOD("OutlineC<class CommonIntersectionC>::TestRayIntersection")
                   << LineEnd;
    }
    const OutlineEdgeC& edge = edges[i];
    const Vector2 a = place.ToWorld({edge.ax, edge.ay});
    const Vector2 normal =
        place.Rotate({transform.mirror ? -edge.normalX : edge.normalX, edge.normalY});
    const float den = direction.x * normal.x + direction.y * normal.y;
    if (den == 0.0f) continue;
    // t solves dot(origin + t * d - a, normal) = 0, the point where the ray meets the edge's
    // infinite line; a ray parallel to that line (den 0) was skipped just above.
    const float t = -Dot2(origin - a, normal) / den;
    // Rejects a point behind the origin, or one beyond maxDistance unless that is -1.
    if (t < 0.0f || (t > maxDistance && maxDistance != -1.0f)) continue;

    const Vector2 b = place.ToWorld({edge.bx, edge.by});
    // A point on the line lies on the segment when it is within half the edge's length of the
    // midpoint. The stored length is local, so under any scale it is measured again between the
    // placed endpoints.
    float radius = edge.length * 0.5f;
    if (scaled) {
      const Vector2 ab = b - a;
      radius = std::sqrt(Dot2(ab, ab)) * 0.5f;
    }
    const Vector2 point = origin + Vector2{direction.x, direction.y} * t;
    const Vector2 fromMid = point - (a + b) * 0.5f;
    if (Dot2(fromMid, fromMid) > radius * radius) continue;
    // distanceSq is t squared. Hits are appended and never cleared, and the host fields stay 0.
    hits.push_back({point.x, point.y, t * t, normal.x, normal.y, 0, 0});
    hit = true;
  }
  return hit;
}

// Instantiates both classes here for their one policy; the header's extern declarations keep other
// files from instantiating them again.
template class BaseGeometryC<CommonIntersectionC>;
template class OutlineC<CommonIntersectionC>;
