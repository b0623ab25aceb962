/*
 * Adapters that give the script kit's templates one callable per light or light-object operation:
 * most are member pointers used as they stand, while the lambdas turn script arguments into what
 * the component takes. Position and colour scalars are packed into four-component values whose
 * last component is 1. Groups arrive unsigned and are cast to int. The light object's transform
 * setters each rebuild the whole transform from its current parts, so only the named part changes.
 */
#pragma once
// The light and light-object operations. The light library runs them through the kit's
// templates with kLightKind on an object's light, the light-object library with
// kLightObjectKind on its light object; the AI library runs the same operations on an agent's
// vision cone (a LightC) and occluder (a LightSpaceObjectC) through kinds of its own.

#include <tuple>

#include "script_api/scene_component_bodies.h"

namespace light_ops {

constexpr auto kSetQuadPosition = &LightC::SetQuadPosition;
constexpr auto kSetQuadRotation = &LightC::SetQuadRotation;
constexpr auto kSetQuadScale = &LightC::SetQuadScale;
constexpr auto kSetQuadAutoSync = &LightC::SetQuadAutoSync;
constexpr auto kSetRange = &LightC::SetRange;
constexpr auto kSetGroup = [](LightC& l, unsigned int group) {
  l.SetGroup(static_cast<int>(group));
};
// z is fixed at 0 and w at 1, so a script can only place the light in the plane.
constexpr auto kSetPosition = [](LightC& l, float x, float y) {
  l.SetPosition({x, y, 0.0f, 1.0f});
};
constexpr auto kSetColor = [](LightC& l, float r, float g, float b) {
  l.SetColor({r, g, b, 1.0f});
};
constexpr auto kSetVolumetricOpacity = &LightC::SetVolumetricOpacity;
constexpr auto kSetVolumetricRange = &LightC::SetVolumetricRange;
constexpr auto kSetShadowOpacity = &LightC::SetShadowOpacity;
constexpr auto kSetLogicalCasting = &LightC::SetLogicalCasting;
constexpr auto kSetDepthRange = &LightC::SetDepthRange;
constexpr auto kSetArcRange = &LightC::SetArcRange;
constexpr auto kSetAngle = &LightC::SetAngle;
constexpr auto kSetSourceRadius = &LightC::SetSourceRadius;
constexpr auto kSetVolumeDepth = &LightC::SetVolumeDepth;
constexpr auto kSetGoochWarm = [](LightC& l, float r, float g, float b) {
  l.SetGoochWarm({r, g, b, 1.0f});
};
constexpr auto kSetGoochCool = [](LightC& l, float r, float g, float b) {
  l.SetGoochCool({r, g, b, 1.0f});
};

}  // namespace light_ops

namespace light_object_ops {

// The script's order is offset then size, but AddBoxToInternal takes the size first, so the lambda
// reorders the four values.
constexpr auto kAddBox = [](LightSpaceObjectC& o, float offsetX, float offsetY, float width,
                            float height) { o.AddBoxToInternal(width, height, offsetX, offsetY); };
constexpr auto kAddBoxMinMax = [](LightSpaceObjectC& o, float minX, float minY, float maxX,
                                  float maxY) { o.AddBoxToInternalMinMax(minX, minY, maxX, maxY); };
constexpr auto kAddTriangle = [](LightSpaceObjectC& o, float x1, float y1, float x2, float y2,
                                 float x3, float y3) {
  o.AddTriangle({x1, y1}, {x2, y2}, {x3, y3});
};
constexpr auto kSetFrontFaceProjection = &LightSpaceObjectC::SetFrontFaceProjection;
constexpr auto kSetPosition = [](LightSpaceObjectC& o, float x, float y) {
  // SetTransform has no per-part form, so the current rotation and scale are read back and passed
  // unchanged.
  o.SetTransform(Vector4{x, y, 0.0f, 1.0f}, o.GetRotation(), o.GetScale().x, o.GetScale().y);
};
constexpr auto kSetRotation = [](LightSpaceObjectC& o, float angle) {
  o.SetTransform(o.GetPosition(), angle, o.GetScale().x, o.GetScale().y);
};
constexpr auto kSetScale = [](LightSpaceObjectC& o, float sx, float sy) {
  o.SetTransform(o.GetPosition(), o.GetRotation(), sx, sy);
};
constexpr auto kSetQueryCircle = &LightSpaceObjectC::SetQueryCircle;
constexpr auto kSetOpacity = &LightSpaceObjectC::SetOpacity;
constexpr auto kSetGroup = [](LightSpaceObjectC& o, unsigned int group) {
  o.SetGroup(static_cast<int>(group));
};
// Only r, g and b go back to the script, as three results; alpha is dropped.
constexpr auto kGetIllumination = [](const LightSpaceObjectC& o) {
  const RgbaC& c = o.GetIllumination();
  return std::tuple{c.r, c.g, c.b};
};

}  // namespace light_object_ops
