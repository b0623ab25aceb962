#include "game/test_actor.h"

namespace {

constexpr auto kMethods = ActorMethodTable<MyActorC>(
    ActorMethod<MyActorC, &MyActorC::Dot>("Dot"),
    ActorMethod<MyActorC, &MyActorC::TestFunc>("TestFunc"),
    ActorMethod<MyActorC, &MyActorC::TestFunc2>("TestFunc2"));

}  // namespace

const ActorClassC MyActorC::kScriptClass{MyActorC::kTypeName, kMethods};

RefC<ActorExtC> MyActorC::Clone() { return RefC<ActorExtC>(new MyActorC()); }

void MyActorC::RegisterScriptMethods(ScriptVmC* vm) {
  RegisterActorScriptClass(*this, vm, kMethods);
}

Vector2 MyActorC::Dot(Vector2 ab, Vector2 cd) {
  const float dot = ab.x * cd.x + ab.y * cd.y;
  return Vector2(dot, dot);
}
