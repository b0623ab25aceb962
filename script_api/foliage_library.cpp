// Foliage bent by what moves past it. A foliage host's alive objects come in pairs: the first of
// each pair carries the foliage sprite, the second is the point that influences it. The
// direction from the foliage to its influencer, against the foliage's own direction, becomes
// how far the sprite's clip has played (1 toward, 0 away, 0.5 across).

#include <cmath>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "scene/sprite.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/actor.h"

namespace {

// The angle of a foliage object points its sprite a quarter turn away from the object's own.
constexpr float kQuarterTurn = 1.5707964f;

// 1 when the influencer lies in the direction `angle` from the foliage, 0 opposite, 0.5 across
// or at the foliage's own position.
float Influence(const ObjectC& foliage, const ObjectC& influencer, double angle) {
  Vector2 d(influencer.x - foliage.x, influencer.y - foliage.y);
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length != 0.0f) d = Vector2(d.x / length, d.y / length);
  return static_cast<float>((d.y * std::sin(angle) + d.x * std::cos(angle) + 1.0) * 0.5);
}

// The actor GetActorSafe reports alone when it is missing.
constexpr ActorKindC kHostKind = {nullptr};

bool UpdateFoliageHostInfluence(ActorC& host, const ScriptCallC& call) {
  host.BatchObjectSync();
  std::vector<RefC<ObjectC>> objects;
  host.GetAliveObjects(objects);
  if (objects.size() % 2 != 0) {
    ReportError(VP_METHOD(call.label),
                " number of objects in foliage host was an odd number, meaning "
                "that pairs are not balanced");
    return false;
  }
  for (size_t i = 0; i < objects.size(); i += 2) {
    const ObjectC& foliage = *objects[i];
    const double angle = foliage.rotation[2] - static_cast<double>(kQuarterTurn);
    const float influence = Influence(foliage, *objects[i + 1], angle);
    // A foliage object without a sprite is reported by its handle and skipped.
    SpriteC* sprite = foliage.sprite.operator->();
    if (sprite == nullptr) continue;
    sprite->SetAnimationProgress(influence);
    sprite->SetRotation(static_cast<float>(angle));
  }
  return true;
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppUpdateFoliageHostInfluence",
     ComponentActionDefaults<kHostKind, UpdateFoliageHostInfluence>, ScriptFamilyE::kAction,
     VP_SCRIPT_ACTOR, "",
     "For each pair of the foliage actor's objects (a plant, then the point pushing it), bends "
     "the plant's sprite towards the point by setting its animation progress, and turns it to the "
     "plant object's rotation; call it every frame."},
};

constexpr ScriptWrapperRowC kWrappers[] = {
    {"UpdateFoluageHostInfluence", "host",
     "CppUpdateFoliageHostInfluence(envIndex, host.actorIndex)", false,
     "Bends the plants of the foliage actor `host` (a table with `actorIndex`) towards their "
     "influencing points, in the script's `envIndex`."},
};

}  // namespace

const ScriptLibraryC kFoliageLibrary = {
    "foliage", "BuildFoliageLibrary", kFunctions, kWrappers,
    "Foliage: plants that bend away from what passes them. A foliage actor's objects come in "
    "pairs, the plant sprite then the point that pushes it; one call a frame updates them all."};
