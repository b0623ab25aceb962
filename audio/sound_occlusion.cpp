// Sound occluders: building the wall quad and placing, turning and tuning it.

#include "audio/sound_occlusion.h"

#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"

// Example: length 10, depth 20, offset 0 and angle 0 give the corners (0,5,20), (0,5,-20),
// (0,-5,-20) and (0,-5,20); with angle pi/2 the strip lies along x from -5 to 5 instead.
std::array<sound::Vector, 4> MakeOcclusionQuad(float length, float depth, float offset,
                                               float angle) {
  const float h = length / 2;
  std::array<sound::Vector, 4> quad = {
      {{offset, h, depth}, {offset, h, -depth}, {offset, -h, -depth}, {offset, -h, depth}}};
  const float c = std::cos(angle), s = std::sin(angle);
  // A plain rotation in the xy plane, with z kept, so the quad's reach in front of and behind the
  // plane does not change.
  for (sound::Vector& v : quad) v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  return quad;
}

bool GeoReferenceOk(const RefC<sound::Geometry>& geometry, const std::string& callerName) {
  // A geometry that is set passes silently; an empty one is reported with the caller's name and
  // answers false.
  if (!geometry.IsNull()) return true;
  ReportError(VP_METHOD("GeoReferenceOk"), " call to method: ", callerName,
              " attempted to operate on a NULL geometry object");
  return false;
}

SoundOcclusionC::SoundOcclusionC(const SoundSystemRefC& system, uint32_t uniqueId,
                                 int32_t hostUniqueId, int32_t hostObjectIndex)
    : ZorvelC(hostUniqueId, hostObjectIndex, uniqueId), system_(system) {}

sound::Geometry* SoundOcclusionC::GetGeometry() const {
  // The layer freed its geometries with the system.
  if (system_.IsNull()) geometry_ = nullptr;
  // Clearing the member as well as answering null keeps the next call from using a geometry the
  // layer has already freed.
  return geometry_.IsNull() ? nullptr : geometry_.GetPtr();
}

bool SoundOcclusionC::GeoReferenceOk(const char* callerName) const {
  // The call is made for its side effect of dropping a geometry whose system is gone, so the check
  // below sees it as empty.
  GetGeometry();
  return ::GeoReferenceOk(geometry_, callerName);
}

void SoundOcclusionC::SetAsUnitSurface(float offset, float length, float angle) {
  const char* method = VP_METHOD("SoundOcclusionC::SetAsUnitSurface");
  const std::array<sound::Vector, 4> quad =
      MakeOcclusionQuad(length, kOcclusionDepth, offset, angle);
  sound::System* system = system_.Get();
  // With no system, which Get reports, nothing changes and any earlier geometry stays.
  if (system == nullptr) return;
  sound::Geometry* created = nullptr;
  // The geometry is made with room for one polygon of four vertices, which is exactly the quad
  // below.
  if (system->createGeometry(1, 4, &created) != sound::kOk) {
    ReportError(method, " could not create geometry in call to SoundOcclusionC::SetAsUnitSurface(",
                offset, ", ", length, ", ", angle, ")");
    // A failed creation keeps the earlier geometry and its wall in place.
    return;
  }
  // The earlier geometry is released only after the new one exists, and never twice, because
  // GetGeometry answers null once its system is gone.
  if (sound::Geometry* earlier = GetGeometry()) earlier->release();
  geometry_ = created;
  // Direct and reverb occlusion are both 1 and the quad is double-sided; if adding fails, the new
  // geometry stays in place without a polygon.
  if (created->addPolygon(1.0f, 1.0f, true, 4, quad.data(), nullptr) != sound::kOk) {
    ReportError(method, " could not add polygon in call to SoundOcclusionC::SetAsUnitSurface(",
                offset, ", ", length, ", ", angle, ")");
  }
}

void SoundOcclusionC::SetPosition(float x, float y) {
  if (!GeoReferenceOk("SoundOcclusionC::SetPosition")) return;
  // z is 0 because the world is the z = 0 plane, and the quad reaches kOcclusionDepth to either
  // side of it.
  const sound::Vector position{x, y, 0};
  if (geometry_->setPosition(&position) != sound::kOk) {
    ReportError(VP_METHOD("SoundOcclusionC::SetPosition"),
                " setting geometry unsuccessful in SoundOcclusionC::SetPosition(): (", x, ", ", y,
                ")");
  }
}

void SoundOcclusionC::SetScale(float x, float y) {
  if (!GeoReferenceOk("SoundOcclusionC::SetScale")) return;
  // A z scale of 1 keeps the depth at kOcclusionDepth whatever the x and y scale.
  const sound::Vector scale{x, y, 1};
  if (geometry_->setScale(&scale) != sound::kOk) {
    ReportError(VP_METHOD("SoundOcclusionC::SetScale"),
                " setting geometry unsuccessful in SoundOcclusionC::SetScale(): (", x, ", ", y,
                ")");
  }
}

void SoundOcclusionC::SetRotation(float angle) {
  if (!GeoReferenceOk("SoundOcclusionC::SetRotation")) return;
  // Turning about z, the way the quad's own angle turns it: z stays forward, y turns with x.
  const sound::Vector forward{0, 0, 1}, up{-std::sin(angle), std::cos(angle), 0};
  // At angle 0, up is (0,1,0) and forward is (0,0,1), the same orientation SetListenerTransform
  // gives the listener.
  if (geometry_->setRotation(&forward, &up) != sound::kOk) {
    ReportError(VP_METHOD("SoundOcclusionC::SetRotation"),
                " setting geometry unsuccessful in SoundOcclusionC::SetRotation(): ", angle);
  }
}

void SoundOcclusionC::SetOcclusion(float value, bool direct) {
  const char* method = direct ? VP_METHOD("SoundOcclusionC::SetDirectOcclusion")
                              : VP_METHOD("SoundOcclusionC::SetReverbOcclusion");
  const char* name = direct ? "SetDirectOcclusion" : "SetReverbOcclusion";
  // This call drops a geometry whose system is gone; the Get below then reports the empty
  // reference and answers null.
  GetGeometry();
  sound::Geometry* geometry = geometry_.Get();
  if (geometry == nullptr) return;
  float directValue = 0, reverbValue = 0;
  bool doubleSided = false;
  // Polygon 0 is the only polygon SetAsUnitSurface adds.
  if (geometry->getPolygonAttributes(0, &directValue, &reverbValue, &doubleSided) != sound::kOk) {
    ReportError(method, " GETTING geometry attributes unsuccessful in SoundOcclusionC::", name,
                "(): (", value, ")");
    // After a failed read both factors fall back to 0 and the quad to single-sided. For example,
    // SetDirectOcclusion(0.5) would then write direct 0.5, reverb 0 and one side.
    directValue = reverbValue = 0;
    doubleSided = false;
  }
  (direct ? directValue : reverbValue) = value;
  if (geometry->setPolygonAttributes(0, directValue, reverbValue, doubleSided) != sound::kOk) {
    ReportError(method, " SETTING geometry attributes unsuccessful in SoundOcclusionC::", name,
                "(): (", value, ")");
  }
}

void SoundOcclusionC::SetDirectOcclusion(float value) { SetOcclusion(value, true); }

void SoundOcclusionC::SetReverbOcclusion(float value) { SetOcclusion(value, false); }

void SoundOcclusionC::Release() {
  ZorvelC::Release();
  // A geometry freed along with its system is dropped here rather than released a second time.
  GetGeometry();
  sound::Geometry* geometry = geometry_.Get();
  if (geometry == nullptr) return;
  if (geometry->release() != sound::kOk) {
    ReportError(VP_METHOD("SoundOcclusionC::Release"),
                " could not release this->geometry in call to SoundOcclusionC::Release()");
  }
  // The member is cleared even when the release failed, so this geometry is never handed to the
  // layer again.
  geometry_ = nullptr;
}
