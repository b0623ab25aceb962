#pragma once
// The component that makes an object a wall for sound: one layer geometry holding one rectangle
// that muffles the direct sound and the reverb of the 3D channels whose path to the listener
// crosses it. Scripts shape it; the object sync moves and turns it with its object.

#include <array>
#include <cstdint>
#include <string>

#include "audio/sound_refs.h"
#include "foundation/type_name.h"
#include "space/zorvel.h"

// Every surface reaches this far in front of and behind the world plane.
inline constexpr float kOcclusionDepth = 20.0f;

// A vertical strip in the plane x = offset, `length` long along y and centred on y = 0, reaching
// `depth` to either side in z, then turned about z by `angle` (radians).
std::array<sound::Vector, 4> MakeOcclusionQuad(float length, float depth, float offset,
                                               float angle);

class SoundOcclusionC : public ZorvelC {
 public:
  SoundOcclusionC(const SoundSystemRefC& system, uint32_t uniqueId, int32_t hostUniqueId,
                  int32_t hostObjectIndex);

  // A new geometry with one double-sided quad that blocks everything; an earlier geometry of
  // this occluder is released first, so the old wall does not stay behind.
  void SetAsUnitSurface(float offset, float length, float angle);
  void SetPosition(float x, float y);
  void SetRotation(float angle);
  void SetScale(float x, float y);
  void SetDirectOcclusion(float value);
  void SetReverbOcclusion(float value);
  // The pool's release: dead first, then the geometry goes.
  void Release();

  // The geometry while it and its system live, else null.
  sound::Geometry* GetGeometry() const;

 private:
  bool GeoReferenceOk(const char* callerName) const;
  // Changes one occlusion factor of the quad, keeping the other and the sidedness.
  void SetOcclusion(float value, bool direct);

  SoundSystemRefC system_;
  mutable RefC<sound::Geometry> geometry_;
};
VP_CLASS_NAME(SoundOcclusionC)

bool GeoReferenceOk(const RefC<sound::Geometry>& geometry, const std::string& callerName);
