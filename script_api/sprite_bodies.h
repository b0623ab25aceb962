#pragma once
// The sprite operations and the sprite bodies of their own, written once over the kind: the
// sprite library passes kSpriteKind, the fluid-emitter library kFluidEmitterKind (the object's
// second sprite slot). The labels come from the rows.

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "script_api/scene_component_bodies.h"

// ---- Operations ------------------------------------------------------------------------------

namespace sprite_ops {

constexpr auto kSetPosition = &SpriteC::SetPosition;
constexpr auto kSetRotation = &SpriteC::SetRotation;
constexpr auto kSetScale = &SpriteC::SetScale;
constexpr auto kSetDepth = &SpriteC::SetDepth;
constexpr auto kSetOpacity = &SpriteC::SetOpacity;
constexpr auto kSetHorizontalFlip = &SpriteC::SetHorizontalFlip;
constexpr auto kSetPivotOffset = &SpriteC::SetPivotOffset;
constexpr auto kPlay = &SpriteC::Play;
constexpr auto kPause = &SpriteC::Pause;
constexpr auto kStop = &SpriteC::Stop;
constexpr auto kSetRes = &SpriteC::SetRes;
constexpr auto kSetFps = &SpriteC::SetFps;
constexpr auto kSetPass = [](SpriteC& s, unsigned int pass) {
  s.SetPass(static_cast<int32_t>(pass));
};
constexpr auto kSetVerticalFlip = &SpriteC::SetVerticalFlip;
constexpr auto kSetAnimationProgress = &SpriteC::SetAnimationProgress;
constexpr auto kGetSecondsPlayed = &SpriteC::GetSecondsPlayed;
constexpr auto kGetNumTimesPlayed = &SpriteC::GetNumTimesClipPlayed;
constexpr auto kSetUnitResolution = [](SpriteC& s, unsigned int x, unsigned int y) {
  s.SetUnitResolution(x, y);
};
constexpr auto kSetZ = &SpriteC::SetZ;
constexpr auto kSetCustomTangent = &SpriteC::SetCustomTangent;
constexpr auto kSetTonemap = &SpriteC::SetColor;
constexpr auto kSetVelocity = &SpriteC::SetVelocity;
constexpr auto kSetUvOffset = &SpriteC::SetTexCoordOffset;
constexpr auto kSetCustomCorners = [](SpriteC& s, const std::vector<Vector2>& points) {
  s.SetCustomCorners(points);
};
constexpr auto kSetCustomTexCoords = [](SpriteC& s, const std::vector<Vector2>& points) {
  s.SetCustomTexCoords(points);
};
constexpr auto kPointInLocalPixelSpace = [](const SpriteC& s, const Vector2& p) {
  return s.GetPointInLocalPixelSpace(p);
};
constexpr auto kPointInWorldSpace = [](const SpriteC& s, const Vector2& p) {
  return s.GetPointInWorldSpace(p);
};

}  // namespace sprite_ops

// ---- Bodies of their own ---------------------------------------------------------------------

// Reports "<label> sprite zorvel did not have valid clip" and answers false when the sprite has
// none.
bool SpriteHasClipFor(const SpriteC& sprite, const char* label);

// A kind's sprite that has a clip: the kind's reports, then SpriteHasClipFor's for a sprite
// without one.
template <const auto& Kind>
struct ClippedSpriteKindC {
  static SpriteC* Resolve(lua_State* state, const char* label, ScriptAddressC& address) {
    SpriteC* sprite = GetComponentSafe<Kind>(state, label, address);
    return sprite != nullptr && SpriteHasClipFor(*sprite, label) ? sprite : nullptr;
  }
};
template <const auto& Kind>
inline constexpr ClippedSpriteKindC<Kind> kClippedSpriteKind{};

namespace sprite_ops {
constexpr auto kClipImageSize = [](const SpriteC& s) {
  return std::pair(s.GetClipImageSizeX(), s.GetClipImageSizeY());
};
// Four points from eight numbers in Lua order.
template <auto Operation>
constexpr auto kFourPoints =
    [](SpriteC& s, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
      Operation(s, std::vector<Vector2>{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
    };
// The standard corners as eight numbers.
constexpr auto kStandardCorners = [](const SpriteC& s) {
  std::vector<Vector2> corners;
  s.GetStandardCorners(corners);
  corners.resize(4);
  return std::tuple(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x,
                    corners[2].y, corners[3].x, corners[3].y);
};
}  // namespace sprite_ops

// A point converted through the sprite's clip (x, y in, x, y out); the failure result without
// a sprite or clip. Acts on a live sprite whatever its readers left.
template <const auto& Kind, auto Convert>
inline constexpr ScriptBodyFn SpriteClipPoint =
    ComponentGetterDefaults<kClippedSpriteKind<Kind>, AsVector2<Convert>, float, float>;

// The clip image's width and height in pixels.
template <const auto& Kind>
inline constexpr ScriptBodyFn SpriteClipImageDimensions =
    ComponentGetterDefaults<kClippedSpriteKind<Kind>, sprite_ops::kClipImageSize>;

// Four points from eight numbers in Lua order. Acts on a live sprite whatever its readers left.
template <const auto& Kind, auto Operation>
inline constexpr ScriptBodyFn SpriteFourPoints =
    ComponentActionDefaults<Kind, sprite_ops::kFourPoints<Operation>, float, float, float, float,
                            float, float, float, float>;

// The standard corners as eight numbers.
template <const auto& Kind>
inline constexpr ScriptBodyFn SpriteStandardCorners =
    ComponentGetterDefaults<Kind, sprite_ops::kStandardCorners>;

// The actor's clip with that number on the kind's slot: clip number, then obIndex, then the
// actor (actIndex, envIndex).
bool SetSpriteSlotClip(lua_State* state, SpriteSlotE slot, const char* label);

template <SpriteSlotE Slot>
int SpriteSetClip(lua_State* state, const char* label) {
  return ActionResult(SetSpriteSlotClip(state, Slot, label));
}
