// The physics query library: scripts ask the area's physics world what lies at a point, along a
// segment, inside a box, over a collision component's parts or against its body. Every query is
// asked for a querying component: the point, segment and box queries filter with its layers and
// group, the shape and contact queries use its parts and body. Hits come back as the script
// addresses of their objects, in fresh tables on every call.
//
// The set-up's reads and lookups name no function in their reports: the queries share them.

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/config.h"
#include "foundation/scalar.h"
#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "script_api/collision_library.h"
#include "script_api/manifest.h"
#include "script_api/physics_scripts.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

bool FiniteOrReport(const char* reporter, const char* label, std::initializer_list<float> values) {
  for (const float value : values) {
    if (!std::isfinite(value)) {
      ReportError(VP_METHOD(reporter),
                  " refused a value that is not a finite number in call to: ", label);
      return false;
    }
  }
  return true;
}

ScriptHitPairC ResolveShapeHost(ActorSetC& actors, int32_t hostId1, int32_t hostId2,
                                const char* caller) {
  if (hostId1 == 0) return {-1, -1};
  const ActorSetC::Handle actor =
      actors.GetActorFromObjectUniqueId(static_cast<uint32_t>(hostId1), caller);
  if (!actor.IsValid()) return {-1, -1};
  return {actor->GetActorIndex(), hostId2};
}

namespace {

constexpr const char* kHostCaller = "GetActorObjectIndexPairWithZorvel";
constexpr const char* kNoName = "";

// What a query works with once its set-up succeeded.
struct QueryC {
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the parameters, in Lua order
  CollisionShapeC* zorvel = nullptr;
  RefC<RigidCollisionSpaceC> space;
  ActorSetC* actors = nullptr;
};

// Reads `count` numbers (a failed read leaves 0) and the querying component; false, after the
// reports, when the component or its area is missing. Values that are not finite numbers are
// refused: the world would carry them into its bounds arithmetic.
bool GetQueryParametersAndIdentityInfo(lua_State* state, int count, QueryC& query) {
  for (int i = count - 1; i >= 0; --i) ReadArgs(state, kNoName, query.values[i]);
  ScriptAddressC address;
  query.zorvel = GetCollisionSafeSpc(state, kNoName, address);
  const RefC<AreaC> area = AreaOfIndex(address.envIndex);
  if (area.IsNull()) {
    ReportError(VP_METHOD("GetQueryParametersAndIdentityInfo"),
                " could not find area in call to: ", kNoName);
    return false;
  }
  if (query.zorvel == nullptr) return false;
  const float* v = query.values;
  if (!FiniteOrReport("GetQueryParametersAndIdentityInfo", kNoName, {v[0], v[1], v[2], v[3]}))
    return false;
  query.space = area->GetCollisionSpace();
  query.actors = area->GetActorSet();
  return !query.space.IsNull() && query.actors != nullptr;
}

RefC<CollisionShapeC> Querying(const QueryC& query) { return RefC<CollisionShapeC>(query.zorvel); }

ScriptHitPairC HostOf(const QueryC& query, const RefC<CollisionShapeC>& hit) {
  if (hit.IsNull()) return {-1, -1};
  int32_t hostId1 = 0, hostId2 = 0;
  hit->GetHostIds(hostId1, hostId2);
  return ResolveShapeHost(*query.actors, hostId1, hostId2, kHostCaller);
}

std::vector<ScriptHitPairC> ResolveShapeHostPairs(const QueryC& query,
                                                  const CollisionSpaceC::ShapeListC& hits) {
  std::vector<ScriptHitPairC> pairs;
  pairs.reserve(hits.size());
  for (const RefC<CollisionShapeC>& hit : hits) pairs.push_back(HostOf(query, hit));
  return pairs;
}

// The pair table of the hits whose host resolves; nothing when the world found nothing. The
// list decides too: the all-parts query can answer false after a later part found something.
int PairResult(lua_State* state, const QueryC& query, bool found,
               const CollisionSpaceC::ShapeListC& hits) {
  if (!found && hits.empty()) return kScriptFailure;
  std::vector<ScriptHitPairC> pairs;
  for (const ScriptHitPairC& pair : ResolveShapeHostPairs(query, hits))
    if (IsResolved(pair)) pairs.push_back(pair);
  return PushPairTable(state, pairs);
}

// Stores the address in the record on top when it resolved.
void SetAddress(lua_State* state, const ScriptHitPairC& pair) {
  if (!IsResolved(pair)) return;
  SetField(state, "actIndex", pair.actIndex);
  SetField(state, "obIndex", pair.obIndex);
}

// The pair queries that take the querying component and nothing else.
template <bool (CollisionSpaceC::*Ask)(const RefC<CollisionShapeC>&, CollisionSpaceC::ShapeListC&)>
int ComponentPairQuery(lua_State* state, const char*) {
  QueryC query;
  if (!GetQueryParametersAndIdentityInfo(state, 0, query)) return kScriptFailure;
  CollisionSpaceC::ShapeListC hits;
  const bool found = (query.space.Get()->*Ask)(Querying(query), hits);
  return PairResult(state, query, found, hits);
}

// The part index is the number truncated toward 0; one at -2^31 or beyond the int range names no
// part, and reports as -1.
int GetShapeQuery(lua_State* state, const char*) {
  QueryC query;
  if (!GetQueryParametersAndIdentityInfo(state, 1, query)) return kScriptFailure;
  int part = -1;
  if (!TruncateToInt(query.values[0], part) || part == std::numeric_limits<int>::min()) part = -1;
  CollisionSpaceC::ShapeListC hits;
  const bool found = query.space->ShapeQuery(Querying(query), part, hits);
  return PairResult(state, query, found, hits);
}

int GetSegmentQueryIntersections(lua_State* state, const char*) {
  QueryC query;
  if (!GetQueryParametersAndIdentityInfo(state, 4, query)) return kScriptFailure;
  CollisionSpaceC::ShapeListC hits;
  std::vector<Vector2> points, normals;
  query.space->SegmentQuery({query.values[0], query.values[1]}, {query.values[2], query.values[3]},
                            query.zorvel->GetLayers(), query.zorvel->GetGroup(), hits, points,
                            normals);
  const std::vector<ScriptHitPairC> pairs = ResolveShapeHostPairs(query, hits);
  return PushHitList(state, hits.size(), [&](std::size_t i) {
    PushRecord(state, "pointX", points[i].x, "pointY", points[i].y, "normX", normals[i].x, "normY",
               normals[i].y);
    SetAddress(state, pairs[i]);
  });
}

int GetSegmentQueryIntersectionFirst(lua_State* state, const char*) {
  QueryC query;
  if (!GetQueryParametersAndIdentityInfo(state, 4, query)) return kScriptFailure;
  RefC<CollisionShapeC> hit;
  Vector2 point, normal;
  if (!query.space->SegmentQueryFirst({query.values[0], query.values[1]},
                                      {query.values[2], query.values[3]}, query.zorvel->GetLayers(),
                                      query.zorvel->GetGroup(), hit, point, normal))
    return kScriptFailure;
  const ScriptHitPairC pair = HostOf(query, hit);
  const int pushed = Push(state, point.x, point.y, normal.x, normal.y);
  return IsResolved(pair) ? pushed + Push(state, pair.actIndex, pair.obIndex) : pushed;
}

int GetPointQuery(lua_State* state, const char*) {
  QueryC query;
  if (!GetQueryParametersAndIdentityInfo(state, 3, query)) return kScriptFailure;
  CollisionSpaceC::ShapeListC hits;
  std::vector<Vector2> points;
  std::vector<float> distances;
  if (!query.space->NearestPointQuery({query.values[0], query.values[1]}, query.values[2],
                                      query.zorvel->GetLayers(), query.zorvel->GetGroup(), hits,
                                      points, distances))
    return kScriptFailure;
  const std::vector<ScriptHitPairC> pairs = ResolveShapeHostPairs(query, hits);
  return PushHitList(state, hits.size(), [&](std::size_t i) {
    PushRecord(state, "pointX", points[i].x, "pointY", points[i].y, "dis", distances[i]);
    SetAddress(state, pairs[i]);
  });
}

// The box is given as left x1, bottom y1, right x2, top y2.
int GetAABBQuery(lua_State* state, const char*) {
  QueryC query;
  if (!GetQueryParametersAndIdentityInfo(state, 4, query)) return kScriptFailure;
  CollisionSpaceC::ShapeListC hits;
  const bool found = query.space->BoundingBoxQuery(
      {query.values[0], query.values[1]}, {query.values[2], query.values[3]},
      query.zorvel->GetLayers(), query.zorvel->GetGroup(), hits);
  return PairResult(state, query, found, hits);
}

constexpr auto kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetContactQuery", ComponentPairQuery<&CollisionSpaceC::ContactQuery>, kGetter,
     VP_SCRIPT_IDENTITY, "hits table?",
     "Answers the bodies touching this body now, as {hit pairs}; nothing when none.", kNoName},
    {"CppGetShapeQueryAllComponents", ComponentPairQuery<&CollisionSpaceC::ShapeQueryAllComponents>,
     kGetter, VP_SCRIPT_IDENTITY, "hits table?",
     "Answers the shapes overlapping any shape of this body, on its layers and outside its group, "
     "as {hit pairs}; nothing when none.",
     kNoName},
    {"CppGetShapeQuery", GetShapeQuery, kGetter, VP_SCRIPT_IDENTITY ", componentIndex number",
     "hits table?",
     "Answers the shapes overlapping this body's shape `componentIndex`, as {hit pairs}; nothing "
     "when none.",
     kNoName},
    {"CppGetSegmentQueryIntersections", GetSegmentQueryIntersections, kGetter,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number", "hits table",
     "Answers every shape that the segment from (x1, y1) to (x2, y2) crosses, on this body's "
     "layers, as {hit records} (empty when none).",
     kNoName},
    {"CppGetSegmentQueryIntersectionFirst", GetSegmentQueryIntersectionFirst, kGetter,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number",
     "pointX number?, pointY number?, normX number?, normY number?, actIndex integer?, obIndex "
     "integer?",
     "Answers the first hit along the segment from (x1, y1) to (x2, y2): the point, the surface "
     "normal and, when its object exists, its actor and object indices; nothing when nothing is "
     "hit.",
     kNoName},
    {"CppGetPointQuery", GetPointQuery, kGetter,
     VP_SCRIPT_IDENTITY ", x number, y number, radius number", "hits table?",
     "Answers every shape within `radius` world units of (x, y), with its nearest point and "
     "distance, as {hit records}; nothing when none.",
     kNoName},
    {"CppGetAABBQuery", GetAABBQuery, kGetter,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number", "hits table?",
     "Answers every shape whose bounding box overlaps the box left x1, bottom y1, right x2, top "
     "y2, as {hit pairs}; nothing when none.",
     kNoName},
};

}  // namespace

const ScriptLibraryC kPhysicsQueryLibrary = {
    "physics query",
    "RegisterPhysicsQueryLibrary",
    kFunctions,
    {},
    "Asks the area's physics world what touches, overlaps or crosses a region, filtered by the "
    "layers and group of the querying body (which must exist, as the identity triple's collision "
    "body). Results name the hit objects by actor and object index."};
