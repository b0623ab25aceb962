/*
 * Binds the test actor's three methods for scripts; only Dot has its body here, the other two are
 * defined in the header.
 */
#include "game/test_actor.h"

namespace {

constexpr auto kMethodTable = ActorMethodTable<MyActorC>(
    ActorMethod<MyActorC, &MyActorC::Dot>(
        "Dot",
        "Answers the dot product a·c + b·d of the vectors (a, b) and (c, d), twice; a test class."),
    ActorMethod<MyActorC, &MyActorC::TestFunc>("TestFunc", "Answers x + 1; a test class."),
    ActorMethod<MyActorC, &MyActorC::TestFunc2>("TestFunc2", "Answers a + b; a test class."));

}  // namespace

const std::span<const ActorMethodC> MyActorC::kMethods = kMethodTable;

Vector2 MyActorC::Dot(Vector2 ab, Vector2 cd) {
  // Example: (1, 2) and (3, 4) give 11, answered as (11, 11).
  const float dot = ab.x * cd.x + ab.y * cd.y;
  return Vector2(dot, dot);
}
