#pragma once
// The per-area AI space: the area's AI agents and the answer to which agents an agent can see.
//
// Vision reuses the 2-D light machinery. The space owns a light space of its own in which an
// agent's field of view is a light (its vision cone) and an agent's visible body a light object
// (its vision occluder). What a cone "sees" is what a light gathers: every occluder whose bounding
// circle reaches the light's quad (the rectangle fitted around the cone, so the cone decides
// through its quad, not point by point), each with the share of its query area that lies in the
// shadows of the other occluders there. A query hands back the agents whose occluders are at most
// the given share in shadow.
//
// The vision light space is updated once a frame by UpdateVision, on the area's lights-and-events
// worker while the main thread waits; creation, deletion and queries run on the main thread.
// Nothing here takes a lock.
//
// The space also owns a collision world for agents' bodies; the area does not initialise it.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/frustum.h"
#include "foundation/handle.h"
#include "foundation/vorurozez_object_cache.h"
#include "navigation/agent.h"
#include "physics/collision_space.h"
#include "scene/light_space.h"
#include "space/subsystem.h"

class AiSpaceC : public MinimalSubsystemC {
 public:
  using AgentHandleC = HandleC<AgentC>;

  explicit AiSpaceC(uint32_t areaIndex);
  // Deletes the agents still alive (and their components), then releases the vision light space
  // and the collision world.
  ~AiSpaceC();
  AiSpaceC(const AiSpaceC&) = delete;
  AiSpaceC& operator=(const AiSpaceC&) = delete;

  // Lays the vision light space over the rectangle (the area passes -2048 to 2048).
  void Initialize(float minX, float minY, float maxX, float maxY);

  // A new agent for the object (unique id, index), with its entity; the null handle when the pool
  // refuses.
  AgentHandleC CreateAgent(const HostIdC& hostObject);
  // Deletes the entity's body, occluder and cone, then frees the agent's slot.
  void DeleteAgent(AgentHandleC& agent);

  // A vision cone for the agent. It sees in white and casts shadows, so that it gathers occluders
  // and measures their shadows; scripts set its place, range, angle and arc. An entity that
  // already has one keeps it and no second cone is made (reported).
  void EnableAgentVision(const AgentHandleC& agent);
  // A vision occluder for the agent, without outline or query circle until scripts add them. An
  // entity that already has one keeps it (reported).
  void EnableAgentVisualOcclusion(const AgentHandleC& agent);

  // Replaces `out` with the host objects (unique id, index) of the agents whose occluders the
  // agent's cone gathered at the last vision update with a shadow share of at most `threshold`,
  // in the cone's slot order. An invalid agent or one without a cone is reported and leaves `out`
  // as it was.
  void GetVisibleHostIdListFromEntity(std::vector<HostIdC>& out, const AgentHandleC& agent,
                                      float threshold);

  // One frame of vision: the vision light space's update, with nothing culled.
  void UpdateVision();

  LightSpaceC& GetVisionSpace() { return visionSpace_; }
  RigidCollisionSpaceC& GetCollisionSpace() { return collisionWorld_; }
  VorurozezObjectCacheC<AgentC>& GetAgentCache() { return agents_; }

 private:
  // The agent's entity; null (reported) for a handle that is not valid for this pool.
  AiEntityC* EntityOf(const AgentHandleC& agent, const char* method);
  bool Owns(const AgentHandleC& agent) const {
    return agent.IsValid() && agent.counts == &agents_.GetHandleCounts();
  }

  LightSpaceC visionSpace_;
  RigidCollisionSpaceC collisionWorld_;
  // One entity per agent slot, reset when the slot is reused; the records never move, so the
  // agents' references into them stay good while the vector grows.
  std::vector<std::unique_ptr<AiEntityC>> entities_;
  VorurozezObjectCacheC<AgentC> agents_{"agentCache"};
  std::vector<const HostIdC*> seen_;
  std::vector<LightSpaceC::LightHandleC> visibleCones_;
};
VP_CLASS_NAME(AiSpaceC)
