#pragma once
// How a game class reaches the objects and components of its actor. The actor is looked up
// through the extension's host on every call, and each step goes through the check that reports
// it (the actor's handle, the object look-up, a component's handle): a missing piece answers null
// after its report and the caller skips the part it would have written.

#include <cstdint>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "world/actor.h"
#include "world/extensions.h"
#include "world/object.h"

// The host actor's object at index; null after the report of the handle check or the look-up.
// Valid only until the actor creates another object.
inline RefC<ObjectC> HostObject(const ActorExtC& extension, int64_t index) {
  const HandleC<ActorC> actor = extension.GetHostActor();
  ActorC* host = actor.operator->();
  if (host == nullptr) return RefC<ObjectC>();
  return host->GetObjectA(index);
}

// The position and the angle about z of the host's object at index, as a class that keeps its
// place in that object answers them: zeros after the report when the object is missing.
inline Vector2 HostObjectPosition(const ActorExtC& extension, int64_t index) {
  const RefC<ObjectC> object = HostObject(extension, index);
  return object.IsNull() ? Vector2(0.0f, 0.0f) : object->GetPosition();
}
inline float HostObjectAngle(const ActorExtC& extension, int64_t index) {
  const RefC<ObjectC> object = HostObject(extension, index);
  return object.IsNull() ? 0.0f : object->GetAngle();
}

// Turns the host's object at index to `angle` about z alone; the object, for the caller to turn
// what it carries, or null after the report when it is missing.
inline RefC<ObjectC> TurnHostObject(const ActorExtC& extension, int64_t index, float angle) {
  const RefC<ObjectC> object = HostObject(extension, index);
  if (object.IsNull()) return object;
  object->rotation[0] = 0.0f;
  object->rotation[1] = 0.0f;
  object->rotation[2] = angle;
  return object;
}

// The component a handle names; null after the handle's report when it is not valid.
template <class T>
T* CheckedComponent(const HandleC<T>& handle) {
  return handle.operator->();
}
