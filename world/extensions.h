#pragma once
// How a game adds behaviour without changing the engine: an area type is an AreaExtC registered
// with the world under its type name, an actor type an ActorExtC registered with an area type
// under its script type name. Registered instances are prototypes: every area owns a clone of
// its type's prototype, and every actor a clone of its actor type's prototype, so no two areas
// share actor-type prototypes and no two actors share an extension.

#include <map>
#include <string>
#include <utility>

#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "space/world_links.h"

class ActorC;
class ScriptVmC;
class ParticleSpaceC;
class NavSpaceC;

class ActorExtC {
 public:
  explicit ActorExtC(std::string typeName) : typeName_(std::move(typeName)) {}
  virtual ~ActorExtC() = default;

  // A second host is reported and ignored.
  virtual void SetHost(const ActorHostC& host);
  // The common script methods every actor type binds.
  virtual void Initialize() = 0;
  virtual void StaticUpdate() = 0;
  virtual void SyncProperties() = 0;
  virtual void SetPosition(float x, float y) = 0;
  virtual void SetRotation(float angle) = 0;
  virtual void SetScale(float x, float y) = 0;
  virtual void SetOffset(float x, float y) = 0;
  virtual Vector2 GetPosition() = 0;
  virtual float GetRotation() = 0;
  virtual Vector2 GetScale() = 0;
  virtual Vector2 GetOffset() = 0;
  virtual void Stabilize() = 0;
  // A new instance of the same type, not yet hosted.
  virtual RefC<ActorExtC> Clone() = 0;
  // Builds the type's method table and its script class "lib_" + type name.
  virtual void RegisterScriptMethods(ScriptVmC* vm) = 0;
  virtual void Update(float dt) = 0;
  virtual void Release() { host_.Invalidate(); }

  const std::string& GetTypeName() const { return typeName_; }
  const ActorHostC& GetHost() const { return host_; }
  // The actor this extension is hosted on, looked up through its actor set on every call, so
  // an extension never holds a pointer that could outlive its actor: the null handle once the
  // actor is released or before a host is set.
  HandleC<ActorC> GetHostActor() const;

 protected:
  ActorHostC host_;
  std::string typeName_;
};
VP_CLASS_NAME(ActorExtC)

// An actor type that ignores the common setters and answers the common getters with fixed
// values; a type overrides only what it does differently.
class FixedActorExtC : public ActorExtC {
 public:
  struct AnswersC {
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    Vector2 offset;
  };

  FixedActorExtC(std::string typeName, const AnswersC& answers)
      : ActorExtC(std::move(typeName)), answers_(answers) {}

  void Initialize() override {}
  void StaticUpdate() override {}
  void SyncProperties() override {}
  void SetPosition(float, float) override {}
  void SetRotation(float) override {}
  void SetScale(float, float) override {}
  void SetOffset(float, float) override {}
  Vector2 GetPosition() override { return answers_.position; }
  float GetRotation() override { return answers_.rotation; }
  Vector2 GetScale() override { return answers_.scale; }
  Vector2 GetOffset() override { return answers_.offset; }
  void Stabilize() override {}
  void Update(float) override {}

 private:
  AnswersC answers_;
};
VP_CLASS_NAME(FixedActorExtC)

class AreaExtC {
 public:
  explicit AreaExtC(std::string typeName) : typeName_(std::move(typeName)) {}
  AreaExtC(const AreaExtC&) = delete;
  AreaExtC& operator=(const AreaExtC&) = delete;
  // Prototypes still registered (Release never ran) are freed here rather than lost.
  virtual ~AreaExtC() { DeleteActorTypes(); }

  // The registered prototype itself (actors clone it); null after a report when unknown.
  virtual RefC<ActorExtC> GetActorExtensionType(const std::string& name);
  virtual void Update(float dt) = 0;
  virtual AreaLinkC* GetHost() { return host_.IsNull() ? nullptr : host_.GetPtr(); }
  // A second host is reported and ignored.
  virtual void SetHost(RefC<AreaLinkC> host);
  // A new instance of the same type, without actor types or host.
  virtual RefC<AreaExtC> Clone() = 0;
  // Registers the type's actor types with AddExtType.
  virtual void AddActorTypes() = 0;
  // Every prototype's script class, in name order.
  virtual void RegisterActorScriptClasses(ScriptVmC* vm);
  virtual void InitializeParticles(ParticleSpaceC* particles) = 0;
  virtual void InitializeNavigation(NavSpaceC* navigation) = 0;
  // Deletes the actor-type prototypes and lets go of the host.
  virtual void Release();

  // Registers a new T under its type name; the first registration of a name wins.
  template <class T>
  void AddExtType() {
    AddActorType(RefC<ActorExtC>(new T(), true));
  }

  const std::string& GetTypeName() const { return typeName_; }
  const std::map<std::string, RefC<ActorExtC>>& GetActorTypes() const { return actorTypes_; }

 protected:
  void AddActorType(RefC<ActorExtC> prototype);
  void DeleteActorTypes();

  std::string typeName_;
  std::map<std::string, RefC<ActorExtC>> actorTypes_;
  RefC<AreaLinkC> host_;
};
VP_CLASS_NAME(AreaExtC)
