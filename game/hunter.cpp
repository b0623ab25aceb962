/*
 * Binds the hunter's goal accessors for scripts and keeps its transform in object 0 of its actor:
 * the setters write that object and the getters read it back, so the hunter itself stores nothing
 * but the goal.
 */
#include "game/hunter.h"

#include "game/host_object.h"

namespace {

constexpr auto kMethodTable = ActorMethodTable<HunterC>(
    ActorMethod<HunterC, &HunterC::SetNavGoal>(
        "SetNavGoal", "Sets the point (x, y), in world units, the hunter walks to."),
    ActorMethod<HunterC, &HunterC::GetNavGoal>("GetNavGoal",
                                               "Answers the hunter's goal (x, y) in world units."));

}  // namespace

const std::span<const ActorMethodC> HunterC::kMethods = kMethodTable;

// Only the object, its light and its sound emitter move; a missing one is reported and skipped.
void HunterC::SetPosition(float x, float y) {
  const RefC<ObjectC> found = HostObject(*this, 0);
  if (found.IsNull()) return;
  ObjectC& object = *found;
  object.x = x;
  object.y = y;
  // z is reset on every move, so the hunter stays on the z = 0 plane.
  object.z = 0.0f;
  if (LightC* light = CheckedComponent(object.light)) light->SetPosition(Vector4{x, y, 0.0f, 1.0f});
  if (SoundEmitterC* emitter = CheckedComponent(object.soundEmitter)) emitter->SetPosition(x, y);
}

// Only the object turns; the returned object is not used, so none of its components are turned.
void HunterC::SetRotation(float angle) { TurnHostObject(*this, 0, angle); }

Vector2 HunterC::GetPosition() { return HostObjectPosition(*this, 0); }

float HunterC::GetRotation() { return HostObjectAngle(*this, 0); }
