#pragma once
// AI agents and the entities they see and are seen with.
//
// An AgentC is the AI component of an actor object, pooled in its area's AI space. What the agent
// sees with and is seen as lives on its entity, a small world-object record of the AI space: the
// vision cone (a light of the AI space's own light space), the vision occluder (a light object
// there) and an optional body in the AI space's collision world. Both light-space components carry
// the agent's own (unique id, slot index) as host ids, which is how a shape that some cone reaches
// leads back to the agent that owns it.
//
// The AI space gives every agent its entity when it creates the agent and keeps the entity's
// memory itself (one record per agent slot), so an agent never meets a missing entity and a copy
// of an agent shares its entity. The components on the entity are the AI space's to delete.

#include <cstdint>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "physics/collision_shape.h"
#include "scene/light.h"
#include "scene/light_space_object.h"
#include "space/zorvel.h"

class AiEntityC {
 public:
  AiEntityC() = default;
  explicit AiEntityC(uint32_t uniqueId) : uniqueId(uniqueId) {}

  // Moves the body along when there is one; z goes to 0.
  void SetPosition(float x, float y);
  // The standard sync: the body's place to the entity first, then the entity's place to the
  // vision occluder (position and rotation; its scale stays) and to the vision cone.
  void SyncComponents();

  // Fills an empty component slot. A slot that already holds a live component keeps it; the
  // refusal is reported and answered false.
  template <class T>
  bool CheckSetRedundancy(HandleC<T>& slot, const HandleC<T>& value) const {
    if (slot.IsValid()) {
      ReportAlreadyHad();
      return false;
    }
    slot = value;
    return true;
  }
  // Whether CheckSetRedundancy would refuse a new component for the slot, reported the same way,
  // so that a caller can refuse before it makes a component that nothing would keep.
  template <class T>
  bool RefusesSecond(const HandleC<T>& slot) const {
    if (!slot.IsValid()) return false;
    ReportAlreadyHad();
    return true;
  }

  uint32_t uniqueId = 0;
  Vector3 position;
  float rotation = 0.0f;  // radians, in the plane
  RefC<CollisionShapeC> collisionShape;
  HandleC<LightSpaceObjectC> lightObject;  // the vision occluder
  HandleC<LightC> light;                   // the vision cone

 private:
  void ReportAlreadyHad() const;
};
VP_CLASS_NAME(AiEntityC)

class AgentC : public ZorvelC {
 public:
  // `host` is the hosting object's unique id and index.
  AgentC(uint32_t uniqueId, const HostIdC& host)
      : ZorvelC(static_cast<int32_t>(host.uniqueId), static_cast<int32_t>(host.index), uniqueId) {}
  AgentC(const AgentC&) = default;
  AgentC& operator=(const AgentC&) = default;
  ~AgentC() override = default;

  // The pool's release: lets go of the entity and marks the agent dead.
  void Release();

  HostIdC GetHostObject() const {
    return {static_cast<uint32_t>(hostUniqueId), static_cast<uint32_t>(hostObjectIndex)};
  }

  RefC<AiEntityC> entity;
  // Written by scripts.
  int32_t group = 0;
  uint8_t debugDraw = 0;
};
VP_CLASS_NAME(AgentC)
