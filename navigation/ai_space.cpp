#include "navigation/ai_space.h"

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"

namespace {

// A camera-less light space: all-zero planes cull no cone.
const FrustumPlanes kNoCulling{};

}  // namespace

AiSpaceC::AiSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex), visionSpace_(areaIndex), collisionWorld_(areaIndex) {}

AiSpaceC::~AiSpaceC() {
  std::vector<AgentHandleC> live;
  agents_.GetAllHandles(live);
  for (AgentHandleC& agent : live) DeleteAgent(agent);
  visionSpace_.Release();
  // The area never sets this world up; releasing one that was never made reports a fault.
  if (collisionWorld_.World() != nullptr) collisionWorld_.Release();
}

void AiSpaceC::Initialize(float minX, float minY, float maxX, float maxY) {
  agents_.name = "agentCache";
  visionSpace_.Initialize(minX, minY, maxX, maxY);
}

AiSpaceC::AgentHandleC AiSpaceC::CreateAgent(const HostIdC& hostObject) {
  const uint32_t id = GetNewUniqueId(static_cast<int>(areaIndex));
  AgentHandleC handle = agents_.CreateObject(AgentC(id, hostObject));
  if (!handle.IsValid()) return handle;
  const uint32_t slot = handle.index;
  if (entities_.size() <= slot) entities_.resize(slot + 1);
  if (entities_[slot] == nullptr) {
    entities_[slot] = std::make_unique<AiEntityC>(id);
  } else {
    *entities_[slot] = AiEntityC(id);
  }
  AgentC* agent = handle.operator->();
  agent->slotIndex = slot;
  agent->entity = RefC<AiEntityC>(entities_[slot].get());
  return handle;
}

AiEntityC* AiSpaceC::EntityOf(const AgentHandleC& agent, const char* method) {
  if (!Owns(agent)) {
    agent.DebugAssertValid();
    if constexpr (kChecked) {
      if (agent.IsValid()) ReportError(method, " agent handle belongs to another AI space");
    }
    return nullptr;
  }
  // Every agent gets its entity at creation; an empty reference reports itself here.
  return agent.operator->()->entity.GetPtr();
}

void AiSpaceC::DeleteAgent(AgentHandleC& agent) {
  if (Owns(agent)) {
    if (AiEntityC* entity = agent.operator->()->entity.GetPtr()) {
      if (!entity->collisionShape.IsNull()) collisionWorld_.DeleteBody(entity->collisionShape);
      if (entity->lightObject.IsValid()) visionSpace_.DeleteObject(entity->lightObject);
      if (entity->light.IsValid()) visionSpace_.DeleteLight(entity->light);
    }
  }
  // Reports a handle that is not valid for this pool.
  agents_.DeleteAndReleaseObject(agent, "AiSpaceC::DeleteAgent");
}

void AiSpaceC::EnableAgentVision(const AgentHandleC& agent) {
  AiEntityC* entity = EntityOf(agent, VP_METHOD("AiSpaceC::EnableAgentVision"));
  if (entity == nullptr || entity->RefusesSecond(entity->light)) return;
  const HostIdC self = agent.operator->()->GetHostId();
  LightSpaceC::LightHandleC light = visionSpace_.CreateLight(self.uniqueId, self.index);
  if (!light.IsValid()) return;
  // A light without colour is never active and one without shadow opacity never measures
  // shadows: a vision cone needs both to see anything, and to not see through occluders.
  LightC* cone = light.operator->();
  cone->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  cone->SetShadowOpacity(1.0f);
  // No pass draws a cone's shadows: only their wedges are measured.
  cone->GetSpace().SetGenerateGeometry(false);
  entity->CheckSetRedundancy(entity->light, light);
}

void AiSpaceC::EnableAgentVisualOcclusion(const AgentHandleC& agent) {
  AiEntityC* entity = EntityOf(agent, VP_METHOD("AiSpaceC::EnableAgentVisualOcclusion"));
  if (entity == nullptr || entity->RefusesSecond(entity->lightObject)) return;
  const HostIdC self = agent.operator->()->GetHostId();
  LightSpaceC::ObjectHandleC object = visionSpace_.CreateObject(self.uniqueId, self.index);
  if (!object.IsValid()) return;
  entity->CheckSetRedundancy(entity->lightObject, object);
}

void AiSpaceC::GetVisibleHostIdListFromEntity(std::vector<HostIdC>& out, const AgentHandleC& agent,
                                              float threshold) {
  const char* method = VP_METHOD("AiSpaceC::GetVisibleHostIdListFromEntity");
  if (!Owns(agent)) {
    if constexpr (kChecked) {
      ReportError(method,
                  " ai entity passed to AiSpaceC::GetVisibleHostIdListFromEntity() was not valid");
    }
    return;
  }
  AiEntityC* entity = EntityOf(agent, method);
  if (entity == nullptr) return;
  if (!entity->light.IsValid()) {
    if constexpr (kChecked) {
      ReportError(method,
                  " ai entity passed to AiSpaceC::GetVisibleHostIdListFromEntity() did not have a "
                  "valid vision zorvel.");
    }
    return;
  }
  out.clear();
  entity->light.operator->()->GetShapesWithinThreshold(seen_, threshold);
  for (const HostIdC* record : seen_) {
    // Occluders of agents that are gone, or made outside this space's agents, name no one.
    if (!agents_.IsValidHostId(*record)) continue;
    out.push_back(agents_.GetHandleWithHostId(*record).operator->()->GetHostObject());
  }
  seen_.clear();
}

void AiSpaceC::UpdateVision() {
  visionSpace_.Update(kNoCulling, visibleCones_);
  // Held handles would make every later deletion of a cone warn.
  visibleCones_.clear();
}
