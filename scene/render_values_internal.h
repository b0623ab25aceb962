#pragma once
// Setting effect variables through handles looked up by name. A null handle (a name the effect
// lacks, already reported by the lookup) is reported once more by the reference's null check and
// the value is dropped, as every render pass expects.

#include "foundation/matrix.h"
#include "foundation/ref.h"
#include "foundation/vector.h"
#include "graphics/gpu_program.h"
#include "graphics/pixel_buffer.h"
#include "scene/camera.h"

template <class Handle, class Value>
inline void SetHandle(const RefC<Handle>& handle, const Value& value) {
  if (Handle* target = handle.Get()) target->Set(value);
}

inline Vector4 MakeVector4(float x, float y, float z, float w) { return Vector4{x, y, z, w}; }

// (camera position, 1).
inline Vector4 EyePosition(const CameraC& camera) {
  const Vector3& p = camera.GetPosition();
  return Vector4{p.x, p.y, p.z, 1.0f};
}

// A pixel buffer the caller owns, as the shared reference sampler handles take.
inline RefC<PixelBufferC> Borrow(PixelBufferC* buffer) { return RefC<PixelBufferC>(buffer); }
