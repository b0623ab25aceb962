/*
 * Registers actor-type prototypes on an area extension and binds extensions to their hosts. The
 * prototypes live in a map keyed by type name, so lookups and script-class registration run in
 * name order. A prototype leaves the map only through DeleteActorTypes, which deletes it.
 */
#include "world/extensions.h"

#include "foundation/config.h"
#include "world/actor_set.h"

void ActorExtC::SetHost(const ActorHostC& host) {
  // A host already set is kept. ActorExtC::Release invalidates it, and after that a new host is
  // accepted.
  if (host_.IsValid()) {
    ReportError(VP_METHOD("ActorExtC::SetHost"),
                " cannot call sethost on actor extension: ", host_.GetName());
    return;
  }
  host_ = host;
}

HandleC<ActorC> ActorExtC::GetHostActor() const {
  // When the host's directory is not an actor set, the result is null and the caller gets the
  // empty handle.
  auto* actors = dynamic_cast<ActorSetC*>(host_.directory);
  if (actors == nullptr) return HandleC<ActorC>();
  return actors->GetActorHandleWithHostId(host_.actor);
}

RefC<ActorExtC> AreaExtC::GetActorExtensionType(const std::string& name) {
  const auto found = actorTypes_.find(name);
  if (found == actorTypes_.end()) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: cannot find type: " << name << " in AreaExtC::GetActorExtensionType"
                 << LineEnd;
    return RefC<ActorExtC>();
  }
  return found->second;
}

void AreaExtC::SetHost(RefC<AreaLinkC> host) {
  // Release sets the host back to null, and after that SetHost takes a new host again.
  if (!host_.IsNull()) {
    ReportError(VP_METHOD("AreaExtC::SetHost"),
                " cannot call sethost on area extension: ", host_->GetUniqueId());
    return;
  }
  host_ = host;
}

void AreaExtC::RegisterActorScriptClasses(ScriptVmC* vm) {
  for (auto& [name, prototype] : actorTypes_) prototype->RegisterScriptMethods(vm);
}

void AreaExtC::Release() {
  DeleteActorTypes();
  host_ = RefC<AreaLinkC>();
}

void AreaExtC::AddActorType(RefC<ActorExtC> prototype) {
  StreamLockC lock(StreamMutex());
  if (prototype.IsNull()) {
    gErrorStream << "ERROR: tried to add NULL area type to world via: WorldC::AddExtType()"
                 << LineEnd;
    return;
  }
  const std::string name = prototype->GetTypeName();
  // On a duplicate name the new prototype is deleted here and the first one stays, so the caller
  // must not use the prototype it passed in.
  if (actorTypes_.count(name) != 0) {
    gErrorStream << "ERROR: already added area ext type: " << name << LineEnd;
    prototype.Delete();
    return;
  }
  gDebugStream << "DEBUG: adding new actor type: " << name << LineEnd;
  actorTypes_.emplace(name, prototype);
}

void AreaExtC::DeleteActorTypes() {
  // Clearing after the deletes leaves the map empty, so the destructor's own call finds nothing to
  // delete twice.
  for (auto& [name, prototype] : actorTypes_) prototype.Delete();
  actorTypes_.clear();
}
