#pragma once
// The base of the pooled components that live in an area space and belong to an object.
//
// A component carries two identities: its own (unique id and pool slot, together its host id,
// by which pools hand out handles and events address it) and that of the object hosting it
// (object unique id and object index), by which spaces name the object in query results.
// The layer mask decides which layer-filtered operations see the component.

#include <cstdint>

#include "foundation/checkable.h"
#include "foundation/handle.h"

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kHighestLayer = 31;

class ZorvelC : public CheckableC {
 public:
  ZorvelC() = default;
  ZorvelC(int32_t hostUniqueId, int32_t hostObjectIndex, uint32_t uniqueId)
      : uniqueId(uniqueId), hostUniqueId(hostUniqueId), hostObjectIndex(hostObjectIndex) {}
  ZorvelC(const ZorvelC&) = default;
  ZorvelC& operator=(const ZorvelC&) = default;
  // A handle or host id that outlives the component must fail its identity test.
  ~ZorvelC() override {
    *static_cast<volatile uint32_t*>(&uniqueId) = 0;
    *static_cast<volatile uint32_t*>(&slotIndex) = 0;
  }

  // Derived components keep these six as they are. A layer above 31 is reported and changes
  // nothing, except that SetOnlyLayer has already cleared the mask by then.
  virtual void RemoveLayer(uint32_t layer);
  virtual void SetOnlyLayer(uint32_t layer);
  virtual void AddLayer(uint32_t layer);
  virtual void ClearLayers() { layerMask = 0; }
  virtual void AllLayers() { layerMask = kAllLayers; }
  virtual void SetLayerMask(uint32_t mask) { layerMask = mask; }

  bool IsOnLayer(uint32_t layer) const {
    return layer <= kHighestLayer && (layerMask >> layer & 1u) != 0;
  }

  // What the pools ask of their elements.
  bool IsAlive() const { return alive != 0; }
  uint32_t GetUniqueId() const { return uniqueId; }
  // The pool's release when it frees the slot; derived components that hold more release it
  // in their own Release and call this one last.
  void Release() { alive = 0; }

  HostIdC GetHostId() const { return {uniqueId, slotIndex}; }

  uint32_t layerMask = kAllLayers;
  uint32_t uniqueId = 0;
  uint32_t slotIndex = 0;
  uint8_t alive = 1;
  // The hosting object: its unique id and its index in its actor.
  int32_t hostUniqueId = 0;
  int32_t hostObjectIndex = 0;
};

// A component slot of an object that already holds a live component refuses a second one with
// this report, the object named by its unique id. Every record that keeps an object's component
// slots (the world's objects, the AI space's entities, which stand for objects) reports the same.
void ReportComponentAlreadyHeld(uint32_t objectUniqueId);
