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

int gNextMapHandle = 1;

// The maps loaded into one area, which the area owns.
struct AreaMapsC : AreaAttachmentC {
  explicit AreaMapsC(AreaC& area) : area(area) {}
  AreaC& area;
  std::map<int, std::unique_ptr<LoadedMapC>> maps;
};

// The key of AreaMapsC among an area's attachments.
const char kAreaMapsKey = 0;

AreaMapsC* MapsOf(const AreaC& area) {
  return static_cast<AreaMapsC*>(area.FindAttachment(&kAreaMapsKey));
}

// Calls `visit` with the maps of every area of the world that has any, until it answers true.
template <class VisitFn>
void ForEachAreaMaps(VisitFn visit) {
  WorldC& world = *WorldC::Instance();
  for (uint32_t id = 0; id < WorldC::kMaxAreas; ++id) {
    if (!world.HasArea(id)) continue;
    if (AreaMapsC* maps = MapsOf(*world.GetArea(id)); maps != nullptr && visit(*maps)) return;
  }
}

// The area's maps holding `handle`, or null.
AreaMapsC* OwnerOf(int handle) {
  AreaMapsC* owner = nullptr;
  ForEachAreaMaps([&](AreaMapsC& maps) {
    if (maps.maps.contains(handle)) owner = &maps;
    return owner != nullptr;
  });
  return owner;
}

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

const LoadedMapC* LoadMapIntoArea(AreaC& area, const std::string& path,
                                  const MapPlacementC& placement, const char* label,
                                  std::string& error) {
  auto loaded = std::make_unique<LoadedMapC>();
  if (!LoadTiledMap(path, loaded->map, error)) return nullptr;
  // Refused before anything is built: a few kilobytes of file could ask for more pictures than
  // a player's machine holds.
  if (CountMapPictures(loaded->map, placement) > kMaxMapPictures) {
    error = path + ": draws more than " + std::to_string(kMaxMapPictures) +
            " pictures, the most a map may draw";
    return nullptr;
  }
  const uint32_t actorIndex = area.CreateActor("");
  if (actorIndex == AreaC::kNoActor) return nullptr;
  const HandleC<ActorC> actor = area.GetActorSet()->GetActor(actorIndex, label);
  if (!actor.IsValid()) return nullptr;
  loaded->actorIndex = actorIndex;
  loaded->actorUniqueId = actor->GetUniqueId();
  loaded->actorHost = actor.GetHostId();
  loaded->placement = placement;
  BuildMapSprites(*loaded, area, actor);
  BuildMapShapes(*loaded, area, actor);
  FollowView(*loaded, area);
  loaded->handle = gNextMapHandle++;
  AreaMapsC* owner = MapsOf(area);
  if (owner == nullptr) {
    owner = static_cast<AreaMapsC*>(&area.Attach(&kAreaMapsKey, std::make_unique<AreaMapsC>(area)));
  }
  return owner->maps.emplace(loaded->handle, std::move(loaded)).first->second.get();
}

const LoadedMapC* FindLoadedMap(int handle) {
  const AreaMapsC* owner = OwnerOf(handle);
  return owner == nullptr ? nullptr : owner->maps.at(handle).get();
}

std::size_t LoadedMapCount() {
  std::size_t count = 0;
  ForEachAreaMaps([&](AreaMapsC& maps) {
    count += maps.maps.size();
    return false;
  });
  return count;
}

void UnloadMap(int handle, const char* label) {
  AreaMapsC* owner = OwnerOf(handle);
  if (owner == nullptr) return;
  const LoadedMapC& loaded = *owner->maps.at(handle);
  // The script may have released the actor, and another may stand at its index.
  ActorSetC& actors = *owner->area.GetActorSet();
  const HandleC<ActorC>& actor = actors.GetActor(loaded.actorIndex, label);
  if (actor.IsValid() && actor->GetUniqueId() == loaded.actorUniqueId) {
    actors.ReleaseActor(loaded.actorIndex, owner->area.GetObjectSpaces());
  }
  owner->maps.erase(handle);
}

void FollowTiledMapViews(AreaC& area) {
  if (AreaMapsC* maps = MapsOf(area)) {
    for (auto& [handle, loaded] : maps->maps) FollowView(*loaded, area);
  }
}
