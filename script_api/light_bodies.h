#pragma once
// The light and light-object operations. The light library runs them through the kit's
// templates with kLightKind on an object's light, the light-object library with
// kLightObjectKind on its light object; the AI library runs the same operations on an agent's
// vision cone (a LightC) and occluder (a LightSpaceObjectC) through kinds of its own.

#include <tuple>

#include "script_api/scene_component_bodies.h"

namespace light_ops {

constexpr auto kSetQuadPosition = [](LightC& l, float x, float y) { l.SetQuadPosition(x, y); };
constexpr auto kSetQuadRotation = [](LightC& l, float angle) { l.SetQuadRotation(angle); };
constexpr auto kSetQuadScale = [](LightC& l, float w, float h) { l.SetQuadScale(w, h); };
constexpr auto kSetQuadAutoSync = [](LightC& l, bool on) { l.SetQuadAutoSync(on); };
constexpr auto kSetRange = [](LightC& l, float range) { l.SetRange(range); };
constexpr auto kSetGroup = [](LightC& l, unsigned int group) {
  l.SetGroup(static_cast<int>(group));
};
constexpr auto kSetPosition = [](LightC& l, float x, float y) {
  l.SetPosition({x, y, 0.0f, 1.0f});
};
constexpr auto kSetColor = [](LightC& l, float r, float g, float b) {
  l.SetColor({r, g, b, 1.0f});
};
constexpr auto kSetVolumetricOpacity = [](LightC& l, float v) { l.SetVolumetricOpacity(v); };
constexpr auto kSetVolumetricRange = [](LightC& l, float v) { l.SetVolumetricRange(v); };
constexpr auto kSetShadowOpacity = [](LightC& l, float v) { l.SetShadowOpacity(v); };
constexpr auto kSetLogicalCasting = [](LightC& l, bool on) { l.SetLogicalCasting(on); };
constexpr auto kSetDepthRange = [](LightC& l, float first, float second) {
  l.SetDepthRange(first, second);
};
constexpr auto kSetArcRange = [](LightC& l, float arc) { l.SetArcRange(arc); };
constexpr auto kSetAngle = [](LightC& l, float angle) { l.SetAngle(angle); };
constexpr auto kSetSourceRadius = [](LightC& l, float radius) { l.SetSourceRadius(radius); };
constexpr auto kSetVolumeDepth = [](LightC& l, float depth) { l.SetVolumeDepth(depth); };
constexpr auto kSetGoochWarm = [](LightC& l, float r, float g, float b) {
  l.SetGoochWarm({r, g, b, 1.0f});
};
constexpr auto kSetGoochCool = [](LightC& l, float r, float g, float b) {
  l.SetGoochCool({r, g, b, 1.0f});
};

}  // namespace light_ops

namespace light_object_ops {

constexpr auto kAddBox = [](LightSpaceObjectC& o, float offsetX, float offsetY, float width,
                            float height) { o.AddBoxToInternal(width, height, offsetX, offsetY); };
constexpr auto kAddBoxMinMax = [](LightSpaceObjectC& o, float minX, float minY, float maxX,
                                  float maxY) { o.AddBoxToInternalMinMax(minX, minY, maxX, maxY); };
constexpr auto kAddTriangle = [](LightSpaceObjectC& o, float x1, float y1, float x2, float y2,
                                 float x3, float y3) {
  o.AddTriangle({x1, y1}, {x2, y2}, {x3, y3});
};
constexpr auto kSetFrontFaceProjection = [](LightSpaceObjectC& o, bool on) {
  o.SetFrontFaceProjection(on);
};
constexpr auto kSetPosition = [](LightSpaceObjectC& o, float x, float y) {
  o.SetTransform(Vector4{x, y, 0.0f, 1.0f}, o.GetRotation(), o.GetScale().x, o.GetScale().y);
};
constexpr auto kSetRotation = [](LightSpaceObjectC& o, float angle) {
  o.SetTransform(o.GetPosition(), angle, o.GetScale().x, o.GetScale().y);
};
constexpr auto kSetScale = [](LightSpaceObjectC& o, float sx, float sy) {
  o.SetTransform(o.GetPosition(), o.GetRotation(), sx, sy);
};
constexpr auto kSetQueryCircle = [](LightSpaceObjectC& o, float radius) {
  o.SetQueryCircle(radius);
};
constexpr auto kSetOpacity = [](LightSpaceObjectC& o, float opacity) { o.SetOpacity(opacity); };
constexpr auto kSetGroup = [](LightSpaceObjectC& o, unsigned int group) {
  o.SetGroup(static_cast<int>(group));
};
constexpr auto kGetIllumination = [](const LightSpaceObjectC& o) {
  const RgbaC& c = o.GetIllumination();
  return std::tuple{c.r, c.g, c.b};
};

}  // namespace light_object_ops
