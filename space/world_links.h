#pragma once
// What the lower parts of the world model need of the classes built above them. An area owns
// spaces of every layer, an actor holds handles into all of them, and a collision component
// lives in the physics layer, so none of them can be named here; each implements the narrow
// interface below instead, and the world model reaches it only through that.

#include <cstdint>
#include <string>

#include "foundation/handle.h"
#include "foundation/type_name.h"

// An area as an extension sees its host.
class AreaLinkC {
 public:
  virtual ~AreaLinkC() = default;
  virtual uint32_t GetUniqueId() const = 0;
};
VP_CLASS_NAME(AreaLinkC)

// The actor set as the holder of actor identities: whether the actor that a host id names is
// still alive in its slot, and its name for reports.
class ActorDirectoryC {
 public:
  virtual bool IsLiveActor(const HostIdC& actor) const = 0;
  virtual std::string GetActorName(const HostIdC& actor) const = 0;

 protected:
  ~ActorDirectoryC() = default;
};

// The host of an actor extension: the actor's (unique id, actor index) and the set that
// resolves it. Like a handle, it is valid only while the slot still holds that actor.
class ActorHostC {
 public:
  ActorHostC() = default;
  ActorHostC(const HostIdC& actor, ActorDirectoryC* directory)
      : actor(actor), directory(directory) {}

  bool IsValid() const { return directory != nullptr && directory->IsLiveActor(actor); }
  void Invalidate() { *this = ActorHostC(); }
  std::string GetName() const { return IsValid() ? directory->GetActorName(actor) : std::string(); }

  HostIdC actor;
  ActorDirectoryC* directory = nullptr;
};

// The three states of a collision component that actors' event listeners watch: awake, records
// queued by the last physics step, projectile hits.
class CollisionEventSourceC {
 public:
  virtual bool IsAwake() const = 0;
  virtual bool HasCollisionRecords() const = 0;
  virtual bool HasProjectileIntersections() const = 0;

 protected:
  ~CollisionEventSourceC() = default;
};
