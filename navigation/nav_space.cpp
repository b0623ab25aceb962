/*
 * Keeps one area's navigation state: a name-keyed set of navigation maps, pools of zones and
 * occluders, and two collision worlds that hold their bodies. Initialize must run before any zone
 * or occluder is created, because creation and deletion dereference the worlds. Maps are
 * registered through NameTaken and AddMap, which give each map a prototype ground agent and the
 * shared host position source. Agents are then created and deleted through the map they name.
 * RemapSpace builds a map at once the first time and later hands it a copy of the occluder world;
 * FinishRemaps collects finished rebuilds and starts any remap asked for in between.
 */
#include "navigation/nav_space.h"

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "navigation/ground_nav.h"

NavSpaceC::NavSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex), occluders_("navOccluder cahce"), zones_("navzone cache") {}

// The map table is swapped into a local first, so maps_ is already empty while each map is
// released, has its agents deleted and is destroyed. Each local entry is cleared before those
// calls, so only the copy `map` holds the map during them.
NavSpaceC::~NavSpaceC() {
  std::map<std::string, RefC<NavBufferC>> maps;
  maps.swap(maps_);
  for (auto& entry : maps) {
    RefC<NavBufferC> map = entry.second;
    entry.second = RefC<NavBufferC>();
    map->Release();
    map->DeleteAgents();
    map.Delete();
  }
  // Components still alive go the way a deletion takes, so no pool slot keeps a reference to a
  // body that its world frees below.
  if (!zoneWorld_.IsNull() && !occluderWorld_.IsNull()) {
    std::vector<HandleC<NavZoneC>> zones;
    zones_.GetAllHandles(zones);
    for (HandleC<NavZoneC>& zone : zones) DeleteZone(zone);
    std::vector<HandleC<NavOccC>> occluders;
    occluders_.GetAllHandles(occluders);
    for (HandleC<NavOccC>& occluder : occluders) DeleteOccluder(occluder);
  }
  // Worlds go last, after the bodies created in them have been deleted. Each world is released and
  // then destroyed, and a world that was never created is skipped.
  for (RefC<RigidCollisionSpaceC>* world : {&zoneWorld_, &occluderWorld_}) {
    if (world->IsNull()) continue;
    (*world)->Release();
    world->Delete();
  }
}

void NavSpaceC::Initialize() {
  // Both worlds are made for this space's area and initialized before use; zones and occluders can
  // only be created after this has run.
  for (RefC<RigidCollisionSpaceC>* world : {&occluderWorld_, &zoneWorld_}) {
    *world = RefC<RigidCollisionSpaceC>(new RigidCollisionSpaceC(areaIndex), true);
    (*world)->Initialize();
  }
}

// ---- Maps and agents ---------------------------------------------------------------------------

bool NavSpaceC::NameTaken(const std::string& name) const {
  // Only the presence of the name counts. The error is written while holding the stream's lock.
  if (maps_.count(name) == 0) return false;
  StreamLockC lock(StreamMutex());
  gErrorStream << "ERROR: NavSpace already had buffer named: " << name << LineEnd;
  return true;
}

RefC<NavBufferC> NavSpaceC::AddMap(const std::string& name, NavBufferC* created) {
  // The new map is wrapped with the ownership flag set and then stored, overwriting any map of the
  // same name. That is why both callers check NameTaken first.
  RefC<NavBufferC> map(created, true);
  maps_[name] = map;
  // The map takes the space's current host position source; SetHostPositionSource later pushes any
  // new source to every registered map.
  map->SetHostPositionSource(hostPosition_);
  // The prototype is a ground agent with a fresh id, a host of {0, 0}, the new map and this space,
  // and InitializeBase receives it.
  RefC<NavAgentBaseC> prototype(
      new GroundAgentC(GetNewUniqueId(0), HostIdC{0, 0}, map, RefC<NavSpaceC>(this)), true);
  map->InitializeBase(prototype);
  return map;
}

template <class MapT>
RefC<NavBufferC> NavSpaceC::CreateBuffer(const std::string& name) {
  // When the name is taken, nothing is allocated and an empty reference comes back.
  if (NameTaken(name)) return RefC<NavBufferC>();
  return AddMap(name, new MapT(name, occluderWorld_, RefC<NavSpaceC>(this)));
}

// This is an explicit instantiation: only GroundNavC is compiled for this template, so another map
// class would fail at link time.
template RefC<NavBufferC> NavSpaceC::CreateBuffer<GroundNavC>(const std::string& name);

// Unlike CreateBuffer, this validates the description before the name check and calls SetupSpace
// on the registered map. A non-empty Problem() text is reported together with the map name, and
// nothing is created.
RefC<NavBufferC> NavSpaceC::CreateGroundMap(const std::string& name, const GroundNavDescC& desc) {
  const std::string problem = desc.Problem();
  if (!problem.empty()) {
    ReportError(VP_METHOD("NavSpaceC::CreateGroundMap"), " cannot create ground map ", name, ": ",
                problem);
    return RefC<NavBufferC>();
  }
  if (NameTaken(name)) return RefC<NavBufferC>();
  RefC<NavBufferC> map =
      AddMap(name, new GroundNavC(name, occluderWorld_, RefC<NavSpaceC>(this), desc));
  map->SetupSpace();
  return map;
}

void NavSpaceC::SetHostPositionSource(HostPositionFn source) {
  // The source is kept for maps added later and is copied to every map present now.
  hostPosition_ = std::move(source);
  for (auto& entry : maps_) entry.second->SetHostPositionSource(hostPosition_);
}

RefC<NavBufferC> NavSpaceC::GetBuffer(const std::string& name) const {
  auto it = maps_.find(name);
  // An unknown name gives an empty reference, without a report.
  return it == maps_.end() ? RefC<NavBufferC>() : it->second;
}

// Reports and returns an empty reference both when no map has the name and when the map itself
// gives no agent.
RefC<NavAgentBaseC> NavSpaceC::CreateAgent(const std::string& mapName, const HostIdC& host) {
  auto it = maps_.find(mapName);
  if (it == maps_.end()) {
    ReportError(VP_METHOD("NavSpaceC::CreateAgent"), "cannot create agent of type: ", mapName,
                ". No buffer of this name exists");
    return RefC<NavAgentBaseC>();
  }
  RefC<NavAgentBaseC> agent = it->second->CreateAgent(host);
  if (agent.IsNull())
    ReportError(VP_METHOD("NavSpaceC::CreateAgent"), " cannot create agent in buffer: ", mapName);
  return agent;
}

void NavSpaceC::DeleteAgent(RefC<NavAgentBaseC>& agent) {
  if (agent.IsNull()) {
    agent.Delete();  // reports the empty reference
    return;
  }
  // The agent is accepted only when its map is the very object registered under that map's name.
  // Another map object with the same name, or an agent without a map (name empty), is reported and
  // left untouched.
  const RefC<NavBufferC>& map = agent->GetMap();
  const std::string name = map.IsNull() ? std::string() : map->GetName();
  auto it = maps_.find(name);
  if (it == maps_.end() || it->second.GetPtr() != map.GetPtr()) {
    ReportError(VP_METHOD("NavSpaceC::DeleteAgent"), " cannot delete agent that has buffer: ", name,
                ". No buffer of this name exists");
    return;
  }
  // The map drops the agent before the agent is released and destroyed.
  it->second->RemoveAgent(agent);
  agent->Release();
  agent.Delete();
}

void NavSpaceC::RemapSpace(const std::string& mapName) {
  auto it = maps_.find(mapName);
  if (it == maps_.end()) {
    ReportError(VP_METHOD("NavSpaceC::RemapSpace"), "cannot create agent of type: ", mapName,
                ". No buffer of this name exists");
    return;
  }
  NavBufferC& map = *it->second;
  // There are three cases. A map never built gets a synchronous Build. A map with a rebuild
  // already running only has its name marked, and several requests in the meantime collapse into
  // one. Otherwise a rebuild starts on a fresh copy of the occluders, falling back to a
  // synchronous Build when StartRebuild refuses.
  if (!map.HasBeenBuilt()) {
    map.Build();
  } else if (map.IsRebuilding()) {
    remapAgain_[mapName] = true;
  } else if (!map.StartRebuild(CopyOccluderWorld())) {
    map.Build();
  }
}

int NavSpaceC::FinishRemaps(bool wait) {
  // Counts finished rebuilds, not maps. With wait set, a map whose pending remap is started here
  // is waited on again, so that one map can add 2.
  int finished = 0;
  for (auto& [name, map] : maps_) {
    // After a finished rebuild the loop ends, unless a remap of this map was asked for meanwhile;
    // that remap starts from the occluders present now. Without wait the loop ends right after the
    // restart, so nothing blocks.
    while (map->FinishRebuild(wait)) {
      ++finished;
      auto again = remapAgain_.find(name);
      if (again == remapAgain_.end()) break;
      remapAgain_.erase(again);
      if (!map->StartRebuild(CopyOccluderWorld())) map->Build();
      if (!wait) break;
    }
  }
  return finished;
}

bool NavSpaceC::IsRemapping() const {
  for (const auto& entry : maps_)
    if (entry.second->IsRebuilding()) return true;
  return false;
}

// The copy is a separate world with its own spatial hash, filled with new static bodies rebuilt
// from each occluder's recorded parts, position, rotation, layers and group. A rebuild reads the
// copy, not the live occluder world.
RefC<RigidCollisionSpaceC> NavSpaceC::CopyOccluderWorld() {
  RefC<RigidCollisionSpaceC> copy(new RigidCollisionSpaceC(areaIndex), true);
  copy->Initialize();
  copy->UseSpatialHash(10.0);
  std::vector<HandleC<NavOccC>> occluders;
  occluders_.GetAllHandles(occluders);
  for (HandleC<NavOccC>& handle : occluders) {
    const NavOccC& occluder = *handle.operator->();
    const RefC<CollisionShapeC> from = occluder.GetCollisionShape();
    // Disabled occluders are out of their world and out of the map.
    if (from.IsNull() || !from->IsInWorld()) continue;
    const Vector4 at = from->GetPosition();
    // Host ids are 0 here, unlike in the live world, so a shape found in the copy leads back to no
    // pool component.
    RefC<CollisionShapeC> body = copy->CreateStaticBody(0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0, 0);
    if (body.IsNull()) continue;
    // Parts are replayed in the order they were added; a box carries its width and height in a.x
    // and a.y.
    for (const NavOccC::PartC& part : occluder.parts) {
      if (part.triangle)
        body->AddTriangleShape(part.a, part.b, part.c, 0.5f, 0.5f);
      else
        body->AddBoxShape(part.a.x, part.a.y, 0.5f, 0.5f);
    }
    // Only the first part is scaled, as NavStaticShapeC::SetScale does on the live body.
    if (occluder.scaled) body->SetComponentScale(0, occluder.scaleX, occluder.scaleY);
    body->SetPosition({at.x, at.y});
    body->SetRotation(from->GetRotation());
    body->SetLayers(from->GetLayers());
    // The group is set only when it differs from the one the new body already has.
    if (body->GetGroup() != from->GetGroup()) body->SetGroup(from->GetGroup());
    body->EnableCollisionDetectionAndResponse();
    body->Reindex();
  }
  return copy;
}

void NavSpaceC::UpdateBuffers() {
  // Maps are visited in name order. Each map's queued requests are handled before its update, and
  // its debug shapes are drawn after that update.
  for (auto& entry : maps_) {
    entry.second->ProcessRequests();
    entry.second->Update();
    if (debugDraw) entry.second->DebugDraw(debugShapes);
  }
}

// ---- Zones and occluders -----------------------------------------------------------------------

template <class T>
HandleC<T> NavSpaceC::CreateStaticComponent(VorurozezObjectCacheC<T>& pool,
                                            RigidCollisionSpaceC& world, const HostIdC& host) {
  // Works in two steps. The pool slot is taken first with a bodiless component, so that the slot
  // index is known and can go into the body's host ids. When the pool refuses, no body is made and
  // the invalid handle is returned.
  const uint32_t id = GetNewUniqueId(0);
  HandleC<T> handle =
      pool.CreateObject(T(id, static_cast<int32_t>(host.uniqueId), static_cast<int32_t>(host.index),
                          RefC<CollisionShapeC>()));
  if (!handle.IsValid()) return handle;
  T* component = handle.operator->();
  component->slotIndex = handle.index;
  // The body's host ids lead back to the component; the component keeps its host object's.
  RefC<CollisionShapeC> body = world.CreateStaticBody(
      0.0f, 0.0f, 0.0f, 1.0f, -1.0f, static_cast<int32_t>(id), static_cast<int32_t>(handle.index));
  *component = T(id, static_cast<int32_t>(host.uniqueId), static_cast<int32_t>(host.index), body);
  component->slotIndex = handle.index;
  return handle;
}

template <class T>
void NavSpaceC::DeleteStaticComponent(VorurozezObjectCacheC<T>& pool, RigidCollisionSpaceC& world,
                                      HandleC<T>& handle, const char* context) {
  if (!handle.IsValid()) {
    pool.DeleteAndReleaseObject(handle, context);  // reports the stale handle
    return;
  }
  // The body reference is taken before the pool entry goes, and the body is deleted from its world
  // only afterwards.
  RefC<CollisionShapeC> body = handle->GetCollisionShape();
  pool.DeleteAndReleaseObject(handle, context);
  if (!body.IsNull()) world.DeleteBody(body);
}

HandleC<NavZoneC> NavSpaceC::CreateZone(const HostIdC& host) {
  return CreateStaticComponent(zones_, *zoneWorld_, host);
}

HandleC<NavOccC> NavSpaceC::CreateOccluder(const HostIdC& host) {
  return CreateStaticComponent(occluders_, *occluderWorld_, host);
}

void NavSpaceC::DeleteZone(HandleC<NavZoneC>& zone) {
  DeleteStaticComponent(zones_, *zoneWorld_, zone, "NavSpaceC::DeleteZone");
}

void NavSpaceC::DeleteOccluder(HandleC<NavOccC>& occluder) {
  DeleteStaticComponent(occluders_, *occluderWorld_, occluder, "NavSpaceC::DeleteOccluder");
}

void NavSpaceC::ZonePointQuery(const Vector2& point, float radius, std::vector<int32_t>& zoneIds,
                               std::vector<float>& depths) {
  CollisionSpaceC::ShapeListC shapes;
  std::vector<Vector2> points;
  std::vector<float> distances;
  // Asks with every layer bit set. The points and distances come back parallel to shapes.
  zoneWorld_->NearestPointQuery(point, radius, 0xFFFFFFFFu, 0, shapes, points, distances);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    int32_t hostId1 = 0;
    int32_t hostId2 = 0;
    // A body's host ids are the zone's unique id and pool slot, as set by CreateStaticComponent. A
    // null shape, or ids the pool does not know, is reported and skipped, so the outputs can grow
    // by fewer entries than there are shapes.
    if (!shapes[i].IsNull()) shapes[i]->GetHostIds(hostId1, hostId2);
    const HostIdC host{static_cast<uint32_t>(hostId1), static_cast<uint32_t>(hostId2)};
    if (shapes[i].IsNull() || !zones_.IsValidHostId(host)) {
      ReportError(VP_METHOD("NavSpaceC::ZonePointQuery"), " cannot find zone zorvel: ", hostId1,
                  " in nav space");
      continue;
    }
    const HandleC<NavZoneC> zone = zones_.GetHandleWithHostId(host);
    zoneIds.push_back(zone->zoneId);
    // Depth is the negated distance: a distance of -0.3 (inside) gives a depth of 0.3.
    depths.push_back(-distances[i]);
  }
}
