#include "map_builder/loaded_maps.h"

#include <map>
#include <memory>
#include <utility>

#include "map_builder/map_builders.h"
#include "scene/sprite.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Maps by handle.
std::map<int, std::unique_ptr<LoadedMapC>>& LoadedMaps() {
  static std::map<int, std::unique_ptr<LoadedMapC>> maps;
  return maps;
}
int gNextMapHandle = 1;

// The parallax sprites placed for the area's camera: a layer of factor f stands
// (1 - f) x (view centre - parallax origin) off where its offsets put it, in map pixels, as the
// editor draws it. Nothing moves while the camera stays.
void FollowView(LoadedMapC& loaded, AreaC& area) {
  if (loaded.parallax.empty()) return;
  const Vector3& eye = area.GetCamera().GetPosition();
  if (eye.x == loaded.viewX && eye.y == loaded.viewY) return;
  // The script may have released the actor: asked by its host id, a gone one answers null
  // without a report.
  const HandleC<ActorC> actor = area.GetActorSet()->GetActorHandleWithHostId(loaded.actorHost);
  if (!actor.IsValid()) return;
  loaded.viewX = eye.x;
  loaded.viewY = eye.y;
  const MapPlacementC& at = loaded.placement;
  const float fromOriginX =
      eye.x - at.x - static_cast<float>(loaded.map.parallaxOriginX) / at.pixelsPerUnit;
  const float fromOriginY =
      eye.y - at.y + static_cast<float>(loaded.map.parallaxOriginY) / at.pixelsPerUnit;
  for (const MapParallaxSpriteC& placed : loaded.parallax) {
    const RefC<ObjectC> object = actor->GetObjectA(placed.object);
    if (object.IsNull() || !object->sprite.IsValid()) continue;
    object->sprite->SetPosition(placed.x + (1 - placed.factorX) * fromOriginX,
                                placed.y + (1 - placed.factorY) * fromOriginY);
  }
}

}  // namespace

const LoadedMapC* LoadMapIntoArea(AreaC& area, uint32_t envIndex, const std::string& path,
                                  const MapPlacementC& placement, const char* label,
                                  std::string& error) {
  auto loaded = std::make_unique<LoadedMapC>();
  if (!LoadTiledMap(path, loaded->map, error)) return nullptr;
  const uint32_t actorIndex = area.CreateActor("");
  if (actorIndex == AreaC::kNoActor) return nullptr;
  const HandleC<ActorC> actor = area.GetActorSet()->GetActor(actorIndex, label);
  if (!actor.IsValid()) return nullptr;
  loaded->envIndex = envIndex;
  loaded->areaUniqueId = area.GetUniqueId();
  loaded->actorIndex = actorIndex;
  loaded->actorUniqueId = actor->GetUniqueId();
  loaded->actorHost = actor.GetHostId();
  loaded->placement = placement;
  BuildMapSprites(*loaded, area, actor);
  BuildMapShapes(*loaded, area, actor);
  FollowView(*loaded, area);
  loaded->handle = gNextMapHandle++;
  return LoadedMaps().emplace(loaded->handle, std::move(loaded)).first->second.get();
}

const LoadedMapC* FindLoadedMap(int handle) {
  auto found = LoadedMaps().find(handle);
  return found == LoadedMaps().end() ? nullptr : found->second.get();
}

void UnloadMap(int handle, const char* label) {
  auto found = LoadedMaps().find(handle);
  if (found == LoadedMaps().end()) return;
  const LoadedMapC& loaded = *found->second;
  RefC<AreaC> area = WorldC::Instance()->GetArea(loaded.envIndex);
  // The area may be gone, or another in its place: its actor is then gone with it.
  if (!area.IsNull() && area->GetUniqueId() == loaded.areaUniqueId) {
    ActorSetC& actors = *area->GetActorSet();
    const HandleC<ActorC>& actor = actors.GetActor(loaded.actorIndex, label);
    if (actor.IsValid() && actor->GetUniqueId() == loaded.actorUniqueId) {
      actors.ReleaseActor(loaded.actorIndex, area->GetObjectSpaces());
    }
  }
  LoadedMaps().erase(found);
}

void FollowTiledMapViews(AreaC& area) {
  for (auto& [handle, loaded] : LoadedMaps()) {
    if (loaded->areaUniqueId == area.GetUniqueId()) FollowView(*loaded, area);
  }
}
