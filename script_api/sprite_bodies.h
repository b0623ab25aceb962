#pragma once
// The sprite operations and the sprite bodies of their own, written once over the kind: the
// sprite library passes kSpriteKind, the fluid-emitter library kFluidEmitterKind (the object's
// second sprite slot). The labels come from the rows.

#include <string>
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

// A point converted through the sprite's clip (x, y in, x, y out); the failure result without
// a sprite or clip. Acts on a live sprite whatever its readers left.
template <const auto& Kind, auto Convert>
int SpriteClipPoint(lua_State* state, const char* label) {
  Vector2 point;
  ReadArgs(state, label, point.x, point.y);
  const SpriteC* sprite = GetComponentSafe<Kind>(state, label);
  if (sprite == nullptr || !SpriteHasClipFor(*sprite, label)) return kScriptFailure;
  return Push(state, Convert(*sprite, point));
}

// The clip image's width and height in pixels.
template <const auto& Kind>
int SpriteClipImageDimensions(lua_State* state, const char* label) {
  const SpriteC* sprite = GetComponentSafe<Kind>(state, label);
  if (sprite == nullptr || !SpriteHasClipFor(*sprite, label)) return kScriptFailure;
  return Push(state, sprite->GetClipImageSizeX(), sprite->GetClipImageSizeY());
}

// Four points from eight numbers in Lua order. Acts on a live sprite whatever its readers left.
template <const auto& Kind, auto Operation>
int SpriteFourPoints(lua_State* state, const char* label) {
  std::vector<Vector2> points(4);
  ReadArgs(state, label, points[0].x, points[0].y, points[1].x, points[1].y, points[2].x,
           points[2].y, points[3].x, points[3].y);
  SpriteC* sprite = GetComponentSafe<Kind>(state, label);
  if (sprite == nullptr) return kScriptFailure;
  Operation(*sprite, points);
  return 0;
}

// The standard corners as eight numbers.
template <const auto& Kind>
int SpriteStandardCorners(lua_State* state, const char* label) {
  const SpriteC* sprite = GetComponentSafe<Kind>(state, label);
  if (sprite == nullptr) return kScriptFailure;
  std::vector<Vector2> corners;
  sprite->GetStandardCorners(corners);
  corners.resize(4);
  for (const Vector2& corner : corners) Push(state, corner.x, corner.y);
  return 8;
}

// The actor's clip with that number on the kind's slot: clip number, then obIndex, then the
// actor (actIndex, envIndex).
bool SetSpriteSlotClip(lua_State* state, SpriteSlotE slot, const char* label);

template <SpriteSlotE Slot>
int SpriteSetClip(lua_State* state, const char* label) {
  return ActionResult(SetSpriteSlotClip(state, Slot, label));
}
