#pragma once
// The sprite bodies, written once over which of an object's two sprite slots they act on: the
// sprite library passes SpriteSlotKind<kSpriteSlot>, the fluid-emitter library
// SpriteSlotKind<kFluidEmitterSlot>. Only the lookup's name differs between the two; the labels
// come from the rows.

#include <string>
#include <vector>

#include "script_api/component_bodies.h"
#include "world/object.h"

// The sprite in slot `slot` of the object the identity triple names, or a null handle after the
// object lookup's report and the slot lookup's own ("GetSpriteSafeSpc" or
// "GetFluidEmitterSafeSpc"). `envIndex`, when given, receives the environment index read.
HandleC<SpriteC> GetSpriteSlotSafe(lua_State* state, SpriteSlotE slot, const char* label,
                                   int* envIndex = nullptr);

template <SpriteSlotE Slot>
struct SpriteSlotKind {
  using Component = SpriteC;
  static HandleC<SpriteC> Lookup(lua_State* state, const char* label) {
    return GetSpriteSlotSafe(state, Slot, label);
  }
};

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

// A point converted through the sprite's clip (x, y in, x, y out); nothing on failure. Acts on a
// live sprite whatever its readers left.
template <SpriteSlotE Slot, auto Convert>
int SpriteClipPoint(lua_State* state, const char* label) {
  Vector2 point;
  ReadArgs(state, label, point.x, point.y);
  const HandleC<SpriteC> sprite = GetSpriteSlotSafe(state, Slot, label);
  if (!sprite.IsValid() || !SpriteHasClipFor(*sprite.operator->(), label)) return 0;
  const Vector2 result = Convert(*sprite.operator->(), point);
  return Push(state, result.x, result.y);
}

// The clip image's width and height in pixels; nothing on failure.
template <SpriteSlotE Slot>
int SpriteClipImageDimensions(lua_State* state, const char* label) {
  const HandleC<SpriteC> sprite = GetSpriteSlotSafe(state, Slot, label);
  if (!sprite.IsValid() || !SpriteHasClipFor(*sprite.operator->(), label)) return 0;
  return Push(state, sprite->GetClipImageSizeX(), sprite->GetClipImageSizeY());
}

// The seconds played; the number 0 when the sprite is not found.
template <SpriteSlotE Slot>
int SpriteSecondsPlayed(lua_State* state, const char* label) {
  const HandleC<SpriteC> sprite = GetSpriteSlotSafe(state, Slot, label);
  if (!sprite.IsValid()) return PushFailureZero(state);
  return Push(state, sprite->GetSecondsPlayed());
}

// Four points from eight numbers in Lua order; nothing when applied, the boolean true when the
// sprite is not found. Acts on a live sprite whatever its readers left.
template <SpriteSlotE Slot, auto Operation>
int SpriteFourPoints(lua_State* state, const char* label) {
  std::vector<Vector2> points(4);
  ReadArgs(state, label, points[0].x, points[0].y, points[1].x, points[1].y, points[2].x,
           points[2].y, points[3].x, points[3].y);
  const HandleC<SpriteC> sprite = GetSpriteSlotSafe(state, Slot, label);
  if (!sprite.IsValid()) return Push(state, true);
  Operation(*sprite.operator->(), points);
  return 0;
}

// The standard corners as eight numbers; the boolean true when the sprite is not found.
template <SpriteSlotE Slot>
int SpriteStandardCorners(lua_State* state, const char* label) {
  const HandleC<SpriteC> sprite = GetSpriteSlotSafe(state, Slot, label);
  if (!sprite.IsValid()) return Push(state, true);
  std::vector<Vector2> corners;
  sprite->GetStandardCorners(corners);
  corners.resize(4);
  for (const Vector2& corner : corners) Push(state, corner.x, corner.y);
  return 8;
}

// The actor's clip with that number on the slot's sprite: clip number, then obIndex, then the
// actor (actIndex, envIndex).
bool SetSpriteSlotClip(lua_State* state, SpriteSlotE slot, const char* label);

template <SpriteSlotE Slot>
int SpriteSetClip(lua_State* state, const char* label) {
  return ActionResult(state, SetSpriteSlotClip(state, Slot, label));
}
