// Occlusion geometry. The engine's listener and emitters all lie in the plane z = 0, so a
// polygon matters only where it cuts that plane: a segment. A path from listener to emitter is
// occluded by every segment it crosses, and the occlusions of several combine as 1 − Π(1 − dᵢ).

#include <algorithm>
#include <cmath>

#include "platform/sound/sound_internal.h"

namespace sound {

namespace {

bool Finite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Closed range 0..1; NaN fails both comparisons and is refused.
bool InUnitRange(float v) { return v >= 0 && v <= 1; }

Vector Cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The z part of a 3D cross product; its sign tells which side of one vector the other lies on.
float Cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

}  // namespace

Vector Geometry::State::ToWorld(const Vector& local) const {
  // Forward (0, 0, 1) with up (0, 1, 0) gives right = up × forward = (1, 0, 0), the identity
  // rotation.
  Vector right = Cross(up, forward);
  // Scale applies along the local axes before the rotation.
  float lx = local.x * scale.x, ly = local.y * scale.y, lz = local.z * scale.z;
  return {position.x + right.x * lx + up.x * ly + forward.x * lz,
          position.y + right.y * lx + up.y * ly + forward.y * lz,
          position.z + right.z * lx + up.z * ly + forward.z * lz};
}

void AppendOccluders(const Geometry::State& geometry, std::vector<Occluder>& out) {
  std::vector<Vector> world;
  std::vector<std::pair<float, float>> cuts;
  for (const Geometry::State::Polygon& polygon : geometry.polygons) {
    world.clear();
    cuts.clear();
    for (const Vector& v : polygon.vertices) world.push_back(geometry.ToWorld(v));
    bool flat = std::all_of(world.begin(), world.end(), [](const Vector& v) { return v.z == 0; });
    // Such a polygon has no edge crossing the plane to cut a segment from.
    if (flat) continue;  // a floor or ceiling in the plane: no path passes through it
    for (std::size_t i = 0; i < world.size(); ++i) {
      const Vector& a = world[i];
      const Vector& b = world[(i + 1) % world.size()];
      // A vertex lying on the plane is a cut by itself. Only edges that cross strictly are
      // interpolated, so an edge ending on the plane is not counted twice.
      if (a.z == 0) cuts.emplace_back(a.x, a.y);
      if ((a.z < 0 && b.z > 0) || (a.z > 0 && b.z < 0)) {
        // a.z = -1 and b.z = 3 give t = 0.25, a quarter of the way from a to b.
        float t = a.z / (a.z - b.z);
        cuts.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      }
    }
    // The two cuts farthest apart span the polygon's segment (all of it for convex polygons).
    float best = 0;
    std::size_t first = 0, second = 0;
    // All pairs are compared; cut counts are small because each cut comes from a polygon vertex or
    // edge.
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      for (std::size_t j = i + 1; j < cuts.size(); ++j) {
        float dx = cuts[j].first - cuts[i].first, dy = cuts[j].second - cuts[i].second;
        if (dx * dx + dy * dy > best) {
          best = dx * dx + dy * dy;
          first = i;
          second = j;
        }
      }
    }
    // Fewer than two distinct cuts, such as a polygon touching the plane at a point or not
    // reaching it, leave no segment.
    if (best <= 1e-12f) continue;
    // The normal comes from the first three world vertices; only its x and y are kept for the
    // one-sided test.
    Vector normal =
        Cross({world[1].x - world[0].x, world[1].y - world[0].y, world[1].z - world[0].z},
              {world[2].x - world[0].x, world[2].y - world[0].y, world[2].z - world[0].z});
    auto [ax, ay] = cuts[first];
    auto [bx, by] = cuts[second];
    // The stored bounding box lets PathOcclusion reject most walls without the intersection maths.
    out.push_back({ax, ay, bx, by, polygon.direct, polygon.reverb, polygon.doubleSided, normal.x,
                   normal.y, std::min(ax, bx), std::max(ax, bx), std::min(ay, by),
                   std::max(ay, by)});
  }
}

void PathOcclusion(const std::vector<Occluder>& occluders, float lx, float ly, float ex, float ey,
                   float* direct, float* reverb) {
  float openDirect = 1, openReverb = 1;
  float rx = ex - lx, ry = ey - ly;
  float minX = std::min(lx, ex), maxX = std::max(lx, ex), minY = std::min(ly, ey),
        maxY = std::max(ly, ey);
  for (const Occluder& o : occluders) {
    // A wall whose box misses the path's box cannot cross the path.
    if (o.maxX < minX || o.minX > maxX || o.maxY < minY || o.minY > maxY) continue;
    float sx = o.bx - o.ax, sy = o.by - o.ay;
    float denominator = Cross2(rx, ry, sx, sy);
    if (std::fabs(denominator) < 1e-12f) continue;  // parallel: the path runs along the wall
    float qx = o.ax - lx, qy = o.ay - ly;
    float t = Cross2(qx, qy, sx, sy) / denominator;  // along the path
    float u = Cross2(qx, qy, rx, ry) / denominator;  // along the wall
    // A listener at (0, 0), an emitter at (2, 0) and a wall from (1, -1) to (1, 1) give t = 0.5
    // and u = 0.5, so the wall counts.
    if (t < 0 || t > 1 || u < 0 || u > 1) continue;
    // A one-sided wall counts only when the emitter is strictly on the side its normal points to.
    if (!o.doubleSided && o.nx * (ex - o.ax) + o.ny * (ey - o.ay) <= 0) continue;
    // Two walls of 0.5 leave 0.25 open, which makes the occlusion 0.75.
    openDirect *= 1 - o.direct;
    openReverb *= 1 - o.reverb;
  }
  *direct = 1 - openDirect;
  *reverb = 1 - openReverb;
}

// ---- Geometry calls

Result System::createGeometry(int maxPolygons, int maxVertices, Geometry** geometry) {
  // The output is nulled first, so every failure leaves it null.
  if (geometry != nullptr) *geometry = nullptr;
  // A polygon needs at least 3 vertices, so smaller limits could never hold one.
  if (geometry == nullptr || maxPolygons < 1 || maxVertices < 3) return kInvalidParam;
  return state_->NewGeometry(maxPolygons, maxVertices, geometry);
}

Result System::State::NewGeometry(int maxPolygons, int maxVertices, Geometry** out) {
  auto* state = new Geometry::State;
  state->system = this;
  state->maxPolygons = maxPolygons;
  state->maxVertices = maxVertices;
  Geometry* created = new Geometry(state);
  // Stores the handle so ForgetGeometry can find it in geometries.
  state->self = created;
  geometries.push_back(created);
  // Makes the next update rebuild occluders to include this geometry, though it has no polygons
  // yet.
  geometryDirty = true;
  *out = created;
  return kOk;
}

void System::State::ForgetGeometry(Geometry::State& geometry) {
  geometries.erase(std::remove(geometries.begin(), geometries.end(), geometry.self),
                   geometries.end());
  geometryDirty = true;
}

Geometry::~Geometry() { delete state_; }

Result Geometry::addPolygon(float directOcclusion, float reverbOcclusion, bool doubleSided,
                            int numVertices, const Vector* vertices, int* polygonIndex) {
  State& g = *state_;
  // The vertex limit is shared by all polygons: with maxVertices 8 and 4 used, a 5-vertex polygon
  // is refused. Nothing is stored unless every check passes.
  if (vertices == nullptr || numVertices < 3 || !InUnitRange(directOcclusion) ||
      !InUnitRange(reverbOcclusion) || static_cast<int>(g.polygons.size()) >= g.maxPolygons ||
      numVertices > g.maxVertices - g.usedVertices ||
      !std::all_of(vertices, vertices + numVertices, Finite)) {
    return kInvalidParam;
  }
  g.polygons.push_back({directOcclusion, reverbOcclusion, doubleSided,
                        std::vector<Vector>(vertices, vertices + numVertices)});
  g.usedVertices += numVertices;
  // Each change marks the system dirty, so ApplyChannels rebuilds the occluders once on the next
  // update.
  g.system->geometryDirty = true;
  if (polygonIndex) *polygonIndex = static_cast<int>(g.polygons.size()) - 1;
  return kOk;
}

Result Geometry::getPolygonAttributes(int index, float* directOcclusion, float* reverbOcclusion,
                                      bool* doubleSided) {
  State& g = *state_;
  if (index < 0 || index >= static_cast<int>(g.polygons.size())) return kInvalidParam;
  const State::Polygon& p = g.polygons[index];
  if (directOcclusion) *directOcclusion = p.direct;
  if (reverbOcclusion) *reverbOcclusion = p.reverb;
  if (doubleSided) *doubleSided = p.doubleSided;
  return kOk;
}

Result Geometry::setPolygonAttributes(int index, float directOcclusion, float reverbOcclusion,
                                      bool doubleSided) {
  State& g = *state_;
  if (index < 0 || index >= static_cast<int>(g.polygons.size()) || !InUnitRange(directOcclusion) ||
      !InUnitRange(reverbOcclusion)) {
    return kInvalidParam;
  }
  State::Polygon& p = g.polygons[index];
  p.direct = directOcclusion;
  p.reverb = reverbOcclusion;
  p.doubleSided = doubleSided;
  g.system->geometryDirty = true;
  return kOk;
}

Result Geometry::setPosition(const Vector* position) {
  if (position == nullptr || !Finite(*position)) return kInvalidParam;
  state_->position = *position;
  state_->system->geometryDirty = true;
  return kOk;
}

Result Geometry::setRotation(const Vector* forward, const Vector* up) {
  if (forward == nullptr || up == nullptr || !Finite(*forward) || !Finite(*up))
    return kInvalidParam;
  constexpr float kTolerance = 1e-3f;
  // Unit length and perpendicularity are each accepted within 1e-3 on the dot products.
  if (std::fabs(Dot(*forward, *forward) - 1) > kTolerance ||
      std::fabs(Dot(*up, *up) - 1) > kTolerance || std::fabs(Dot(*forward, *up)) > kTolerance) {
    return kInvalidParam;
  }
  state_->forward = *forward;
  state_->up = *up;
  state_->system->geometryDirty = true;
  return kOk;
}

Result Geometry::setScale(const Vector* scale) {
  if (scale == nullptr || !Finite(*scale)) return kInvalidParam;
  state_->scale = *scale;
  state_->system->geometryDirty = true;
  return kOk;
}

Result Geometry::release() {
  // The geometry is removed from the system's list before deletion, so the next rebuild no longer
  // reads it; the destructor frees the state.
  state_->system->ForgetGeometry(*state_);
  delete this;
  return kOk;
}

}  // namespace sound
