#include "navigation/nav_space.h"

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "navigation/ground_nav.h"

NavSpaceC::NavSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex), occluders_("navOccluder cahce"), zones_("navzone cache") {}

NavSpaceC::~NavSpaceC() {
  for (auto& entry : maps_) {
    RefC<NavBufferC> map = entry.second;
    map->Release();
    map.Delete();
  }
  maps_.clear();
  // The pools keep copies of references to bodies that the worlds free; nothing reads them again.
  for (RefC<RigidCollisionSpaceC>* world : {&zoneWorld_, &occluderWorld_}) {
    if (world->IsNull()) continue;
    (*world)->Release();
    world->Delete();
  }
}

void NavSpaceC::Initialize() {
  for (RefC<RigidCollisionSpaceC>* world : {&occluderWorld_, &zoneWorld_}) {
    *world = RefC<RigidCollisionSpaceC>(new RigidCollisionSpaceC(areaIndex), true);
    (*world)->Initialize();
  }
}

// ---- Maps and agents ---------------------------------------------------------------------------

template <class MapT>
RefC<NavBufferC> NavSpaceC::CreateBuffer(const std::string& name) {
  if (maps_.count(name) != 0) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: NavSpace already had buffer named: " << name << LineEnd;
    return RefC<NavBufferC>();
  }
  RefC<NavBufferC> map(new MapT(name, occluderWorld_, RefC<NavSpaceC>(this)), true);
  maps_[name] = map;
  RefC<NavAgentBaseC> prototype(new GroundAgentC(GetNewUniqueId(0), HostIdC{0, 0}, map, RefC<NavSpaceC>(this)),
                                true);
  map->InitializeBase(prototype);
  return map;
}

template RefC<NavBufferC> NavSpaceC::CreateBuffer<GroundNavC>(const std::string& name);

RefC<NavBufferC> NavSpaceC::GetBuffer(const std::string& name) const {
  auto it = maps_.find(name);
  return it == maps_.end() ? RefC<NavBufferC>() : it->second;
}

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
  const RefC<NavBufferC>& map = agent->GetMap();
  const std::string name = map.IsNull() ? std::string() : map->GetName();
  auto it = maps_.find(name);
  if (it == maps_.end() || it->second.GetPtr() != map.GetPtr()) {
    ReportError(VP_METHOD("NavSpaceC::DeleteAgent"), " cannot delete agent that has buffer: ", name,
                ". No buffer of this name exists");
    return;
  }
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
  it->second->Build();
}

void NavSpaceC::UpdateBuffers() {
  for (auto& entry : maps_) {
    entry.second->ProcessRequests();
    entry.second->Update();
    if (debugDraw) entry.second->DebugDraw(debugShapes);
  }
}

// ---- Zones and occluders -----------------------------------------------------------------------

template <class T>
HandleC<T> NavSpaceC::CreateStaticComponent(VorurozezObjectCacheC<T>& pool, RigidCollisionSpaceC& world,
                                            const HostIdC& host) {
  const uint32_t id = GetNewUniqueId(0);
  HandleC<T> handle = pool.CreateObject(
      T(id, static_cast<int32_t>(host.uniqueId), static_cast<int32_t>(host.index), RefC<CollisionShapeC>()));
  if (!handle.IsValid()) return handle;
  T* component = handle.operator->();
  component->slotIndex = handle.index;
  // The body's host ids lead back to the component; the component keeps its host object's.
  RefC<CollisionShapeC> body = world.CreateStaticBody(0.0f, 0.0f, 0.0f, 1.0f, -1.0f, static_cast<int32_t>(id),
                                                      static_cast<int32_t>(handle.index));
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
  zoneWorld_->NearestPointQuery(point, radius, 0xFFFFFFFFu, 0, shapes, points, distances);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    int32_t hostId1 = 0;
    int32_t hostId2 = 0;
    if (!shapes[i].IsNull()) shapes[i]->GetHostIds(hostId1, hostId2);
    const HostIdC host{static_cast<uint32_t>(hostId1), static_cast<uint32_t>(hostId2)};
    if (shapes[i].IsNull() || !zones_.IsValidHostId(host)) {
      ReportError(VP_METHOD("NavSpaceC::ZonePointQuery"), " cannot find zone zorvel: ", hostId1, " in nav space");
      continue;
    }
    const HandleC<NavZoneC> zone = zones_.GetHandleWithHostId(host);
    zoneIds.push_back(zone->zoneId);
    depths.push_back(-distances[i]);
  }
}
