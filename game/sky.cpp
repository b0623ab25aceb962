/*
 * Binds the three cloud methods for scripts. Both per-cloud methods walk the index run from first_
 * to last_ through ForEachCloud, fetching each object from the actor anew, then either set each
 * sprite's opacity or scroll, wrap and place the cloud and its sprite.
 */
#include "game/sky.h"

#include "game/host_object.h"

namespace {

constexpr auto kMethodTable = ActorMethodTable<SkyC>(
    ActorMethod<SkyC, &SkyC::SetCloudOpacity>("SetCloudOpacity",
                                              "Sets the sprite opacity (0 to 1) of every cloud."),
    ActorMethod<SkyC, &SkyC::UpdateClouds>(
        "UpdateClouds",
        "Scrolls every cloud the first number of world units to the left, wrapping it past the "
        "edge, and places its sprite at its position plus the other two (x, y); call it every "
        "frame."),
    ActorMethod<SkyC, &SkyC::SetCloudObjectBounds>(
        "SetCloudObjectBounds",
        "Sets the range of the sky actor's object indices, first to last, that hold clouds."));

constexpr float kWrapAt = -250.0f;
constexpr float kWrapBy = 500.0f;

}  // namespace

const std::span<const ActorMethodC> SkyC::kMethods = kMethodTable;

template <class Visit>
void SkyC::ForEachCloud(Visit visit) {
  // 64 bits, so a run that ends at the largest index still ends.
  for (uint64_t i = first_; i <= last_; ++i) {
    const RefC<ObjectC> cloud = HostObject(*this, static_cast<int64_t>(i));
    // The first index without an object ends the whole pass, so later clouds in the run are left
    // untouched.
    if (cloud.IsNull()) return;
    visit(*cloud);
  }
}

void SkyC::SetCloudOpacity(float opacity) {
  // The sprite refuses (and reports) NaN as well as values outside 0 to 1.
  ForEachCloud([&](ObjectC& cloud) {
    if (SpriteC* sprite = CheckedComponent(cloud.sprite)) sprite->SetOpacity(opacity);
  });
}

void SkyC::UpdateClouds(float dx, float ox, float oy) {
  ForEachCloud([&](ObjectC& cloud) {
    // A cloud already below -250 only jumps right by 500 this call, without also moving by dx: at
    // x = -260 it goes to 240; at exactly -250 it is not below, so with dx = 2 it moves to -252.
    const float x = cloud.x < kWrapAt ? cloud.x + kWrapBy : cloud.x - dx;
    cloud.x = x;
    cloud.z = 0.0f;
    if (SpriteC* sprite = CheckedComponent(cloud.sprite)) sprite->SetPosition(x + ox, cloud.y + oy);
  });
}

void SkyC::SetCloudObjectBounds(unsigned int first, unsigned int last) {
  first_ = first;
  last_ = last;
}
