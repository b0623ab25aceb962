#pragma once
// Area 0 with a live object that carries one component of every kind, one joint of every kind and
// a projectile in flight, so a script call built from a row's argument text reaches live things.
// The live sweep (sweep_test.cpp) and the catalogue's argument check (catalog_test.cpp) call every
// row on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "navigation/ground_nav.h"
#include "physics/collision_space.h"
#include "physics/projectile.h"
#include "script_api/component_kinds.h"
#include "script_api/manifest.h"
#include "tests/support/lua_fixture.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace vptest {

// One "name type" entry of a row's argument text.
struct ArgumentEntryC {
  std::string name;
  std::string type;
};

inline std::vector<ArgumentEntryC> ArgumentEntries(const ScriptFunctionRowC& row) {
  std::vector<ArgumentEntryC> entries;
  std::string rest = row.arguments;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(", ");
    const std::string entry = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
    entries.push_back({entry.substr(0, entry.find(' ')), entry.substr(entry.find(' ') + 1)});
  }
  return entries;
}

inline std::string JoinArguments(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
  return text;
}

class LiveObjectTest : public AreaWorldTest {
 protected:
  LiveObjectTest() {
    Area(first_).GetObjectSpaces().navigation->CreateBuffer<GroundNavC>("ground");
    MakeLiveObject();
    TakeConsole();
  }

  // A new actor with one object carrying every kind; the address scripts use for it.
  void MakeLiveObject() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    actor_ = static_cast<int>(actors.CreateActor(RefC<ActorExtC>()));
    actorId_ = actors.GetActor(actor_, "sweep")->GetUniqueId();
    object_ = static_cast<int>(actors.CreateObject(actors.GetActor(actor_, "sweep")));
    const ObjectSpacesC spaces = Area(first_).GetObjectSpaces();
    ObjectC& object = *actors.GetActor(actor_, "sweep")->GetObjectA(object_);
    for (const ComponentAttachC& kind : ComponentKinds())
      EXPECT_TRUE(kind.attach(object, spaces)) << kind.lookup;
    MakeLiveJointsAndProjectile();
  }

  // One joint of every kind between the live object's body and a partner's, and one projectile
  // in flight, so the joint and projectile functions reach live ones.
  void MakeLiveJointsAndProjectile() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    const HandleC<ActorC>& actor = actors.GetActor(actor_, "sweep");
    const uint32_t partner = actors.CreateObject(actor);
    const ObjectSpacesC spaces = Area(first_).GetObjectSpaces();
    ASSERT_TRUE(
        actor->GetObjectA(partner)->CreateCollisionShape(*spaces.collision, 1.0f, 1.0f, false));
    const RefC<CollisionShapeC> a = actor->GetObjectA(object_)->collisionShape;
    const RefC<CollisionShapeC> b = actor->GetObjectA(partner)->collisionShape;
    CollisionSpaceC& space = *spaces.collision;
    int indexB = 0;
    joints_[0] = space.CreateSpring(a, b, {0, 0}, {0, 0}, 1, 1, 1, jointIndex_[0], indexB);
    joints_[1] = space.CreateRotarySpring(a, b, 0, 1, 1, jointIndex_[1], indexB);
    joints_[2] = space.CreatePivotJoint(a, b, {0, 0}, {0, 0}, jointIndex_[2], indexB);
    joints_[3] = space.CreatePinJoint(a, b, {0, 0}, {1, 0}, jointIndex_[3], indexB);
    for (const CollisionConstraintHandleC& joint : joints_) EXPECT_TRUE(joint.IsValid());
    projectile_ =
        static_cast<RigidCollisionShapeC*>(a.Get())->GetProjectileSpace()->SpawnProjectile(
            {0, 0}, {100, 0}, 1, 0, 0xFFFFFFFFu, true);
  }

  bool LiveJointsAndProjectile(ObjectC& object) {
    for (const CollisionConstraintHandleC& joint : joints_)
      if (!joint.IsValid()) return false;
    auto* zorvel = static_cast<RigidCollisionShapeC*>(object.collisionShape.Get());
    return zorvel->ProjectilePool() != nullptr &&
           zorvel->ProjectilePool()->GetProjectile(projectile_.index, projectile_.uniqueId) !=
               nullptr;
  }

  // The live object, made again when a function released it, its actor or a component.
  void KeepLiveObject() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    const HandleC<ActorC> actor =
        actors.GetActorHandleWithHostId({actorId_, static_cast<uint32_t>(actor_)});
    bool whole = actor.IsValid();
    if (whole) {
      const RefC<ObjectC> object = actor->GetObjectA(object_);
      whole = !object.IsNull() && object->alive && object->sprite.IsValid() &&
              !object->collisionShape.IsNull() && object->eventObject.IsValid() &&
              LiveJointsAndProjectile(*object);
    }
    if (!whole) MakeLiveObject();
    TakeConsole();
  }

  // The values a script would pass to reach the live object, in Lua order: the address by name,
  // then a plain value of each type.
  std::vector<std::string> LiveValues(const ScriptFunctionRowC& row) const {
    std::vector<std::string> values;
    for (const ArgumentEntryC& entry : ArgumentEntries(row)) {
      const std::string& name = entry.name;
      const std::string& type = entry.type;
      std::string value = "1";
      if (name.rfind("envIndex", 0) == 0)
        value = std::to_string(first_);
      else if (name.rfind("actIndex", 0) == 0)
        value = std::to_string(actor_);
      else if (name.rfind("obIndex", 0) == 0)
        value = std::to_string(object_);
      else if (name == "constraintIndex")
        value = std::to_string(JointIndexFor(row.name));
      else if (name == "uid")
        value = std::to_string(projectile_.uniqueId);
      else if (name == "index" && HasArgument(row, "uid"))
        value = std::to_string(projectile_.index);
      else if (type == "boolean")
        value = "true";
      else if (type == "string")
        value = "'sweep'";
      else if (type == "table")
        value = "{1, 2}";
      else if (type == "GraphMt")
        value = "CppCreateGraph()";
      else if (type == "CurveMt")
        value = "CppCreateCurve(0, 0, 1, 1, 2, 0, 1)";
      else if (type == "NavPathRefMeta")
        value = "CppPushNavRequest(" + LiveAddress() + ", 0, 0, 1, 0)";
      else if (type == "userdata")
        value = "CppCreateSimProxy(" + std::to_string(first_) + ", " + std::to_string(actor_) +
                ", " + std::to_string(first_) + ", " + std::to_string(actor_) + ", 'P')";
      else if (type != "number" && type != "integer" && type != "unsigned")
        value = "nil";
      values.push_back(value);
    }
    return values;
  }

  std::string LiveArguments(const ScriptFunctionRowC& row) const {
    return JoinArguments(LiveValues(row));
  }

  // The live object's identity triple, as a script writes it.
  std::string LiveAddress() const {
    return std::to_string(first_) + ", " + std::to_string(actor_) + ", " + std::to_string(object_);
  }

  static bool HasArgument(const ScriptFunctionRowC& row, const std::string& name) {
    return (", " + std::string(row.arguments)).find(", " + name + " ") != std::string::npos;
  }

  // The live joint of the kind a joint function's name says.
  int JointIndexFor(const std::string& function) const {
    if (function.find("RotarySpring") != std::string::npos) return jointIndex_[1];
    if (function.find("PivotJoint") != std::string::npos) return jointIndex_[2];
    if (function.find("PinJoint") != std::string::npos) return jointIndex_[3];
    return jointIndex_[0];
  }

  int actor_ = 0;
  uint32_t actorId_ = 0;
  int object_ = 0;
  CollisionConstraintHandleC joints_[4];  // spring, rotary spring, pivot joint, pin joint
  int jointIndex_[4] = {};
  ProjectileIdC projectile_;
};

}  // namespace vptest
