#pragma once
// The sky: a run of consecutive objects of its actor, each a cloud with a sprite. Its scripts
// give the run's first and last index, scroll the clouds sideways (a cloud that passed x = -250
// reappears 500 units to the right) and fade them together. It does nothing by itself.

#include <cstdint>

#include "foundation/type_name.h"
#include "game/actor_class.h"
#include "game/constant_actor.h"

class SkyC : public ScriptedActorC<SkyC, ConstantActorC> {
 public:
  static constexpr const char* kTypeName = "SkyCpp";

  SkyC() = default;

  // Every cloud's sprite opacity; a value outside 0 to 1 is reported once per cloud.
  void SetCloudOpacity(float opacity);
  // Scrolls every cloud left by dx and places its sprite at the cloud plus (ox, oy).
  void UpdateClouds(float dx, float ox, float oy);
  // The run is stored as given; first > last makes it empty.
  void SetCloudObjectBounds(unsigned int first, unsigned int last);

  static const std::span<const ActorMethodC> kMethods;

 private:
  // Visits the run's objects in order and stops at the first index without an object.
  template <class Visit>
  void ForEachCloud(Visit visit);

  uint32_t first_ = 0;
  uint32_t last_ = 0;
};
VP_CLASS_NAME(SkyC)
