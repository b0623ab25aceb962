#include "game/test_actor.h"

namespace {

constexpr auto kMethods = ActorMethodTable<MyActorC>(
    ActorMethod<MyActorC, &MyActorC::Dot>(
        "Dot",
        "Answers the dot product a·c + b·d of the vectors (a, b) and (c, d), twice; a test class."),
    ActorMethod<MyActorC, &MyActorC::TestFunc>(
        "TestFunc",
        "Answers x + 1; a test class."),
    ActorMethod<MyActorC, &MyActorC::TestFunc2>(
        "TestFunc2",
        "Answers a + b; a test class."));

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
