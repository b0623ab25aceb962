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

// The component a handle names; null after the handle's report when it is not valid.
template <class T>
T* CheckedComponent(const HandleC<T>& handle) {
  return handle.operator->();
}
