#pragma once
// The sprite operations and the sprite bodies of their own, written once over the kind: the
// sprite library passes kSpriteKind, the fluid-emitter library kFluidEmitterKind (the object's
// second sprite slot). The labels come from the rows.

#include <string>
#include <vector>

#include "script_api/scene_component_bodies.h"

// ---- Operations ------------------------------------------------------------------------------

namespace sprite_ops {

constexpr auto kSetPosition = [](SpriteC& s, float x, float y) { s.SetPosition(x, y); };
constexpr auto kSetRotation = [](SpriteC& s, float angle) { s.SetRotation(angle); };
constexpr auto kSetScale = [](SpriteC& s, float x, float y) { s.SetScale(x, y); };
constexpr auto kSetDepth = [](SpriteC& s, int depth) { s.SetDepth(depth); };
constexpr auto kSetOpacity = [](SpriteC& s, float opacity) { s.SetOpacity(opacity); };
constexpr auto kSetHorizontalFlip = [](SpriteC& s, bool flip) { s.SetHorizontalFlip(flip); };
constexpr auto kSetPivotOffset = [](SpriteC& s, float x, float y) { s.SetPivotOffset(x, y); };
constexpr auto kPlay = [](SpriteC& s) { s.Play(); };
constexpr auto kPause = [](SpriteC& s) { s.Pause(); };
constexpr auto kStop = [](SpriteC& s) { s.Stop(); };
constexpr auto kSetRes = [](SpriteC& s, float x, float y) { s.SetRes(x, y); };
constexpr auto kSetFps = [](SpriteC& s, float fps) { s.SetFps(fps); };
constexpr auto kSetPass = [](SpriteC& s, unsigned int pass) {
  s.SetPass(static_cast<int32_t>(pass));
};
constexpr auto kSetVerticalFlip = [](SpriteC& s, bool flip) { s.SetVerticalFlip(flip); };
constexpr auto kSetAnimationProgress = [](SpriteC& s, float p) { s.SetAnimationProgress(p); };
constexpr auto kGetSecondsPlayed = [](const SpriteC& s) { return s.GetSecondsPlayed(); };
constexpr auto kGetNumTimesPlayed = [](const SpriteC& s) { return s.GetNumTimesClipPlayed(); };
constexpr auto kSetUnitResolution = [](SpriteC& s, unsigned int x, unsigned int y) {
  s.SetUnitResolution(x, y);
};
constexpr auto kSetZ = [](SpriteC& s, float z) { s.SetZ(z); };
constexpr auto kSetCustomTangent = [](SpriteC& s, float x, float y) { s.SetCustomTangent(x, y); };
constexpr auto kSetTonemap = [](SpriteC& s, float r, float g, float b, float a) {
  s.SetColor(r, g, b, a);
};
constexpr auto kSetVelocity = [](SpriteC& s, float x, float y) { s.SetVelocity(x, y); };
constexpr auto kSetUvOffset = [](SpriteC& s, float u, float v) { s.SetTexCoordOffset(u, v); };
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
