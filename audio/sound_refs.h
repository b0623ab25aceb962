#pragma once
// How the audio classes hold the area's sound system and its objects.
//
// Sounds, channels, emitters and occluders all keep the area's system. A plain pointer would
// dangle once the space releases the system (which also frees every sound and geometry of it),
// so they share one link instead: the space empties it when it releases the system, and every
// holder then finds no system. Channel calls answer kInvalidHandle from then on, sound and
// geometry calls report the empty reference, and nothing reaches freed memory.

#include <memory>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "platform/sound/sound.h"

VP_TYPE_NAME(sound::System, "class sound::System")
VP_TYPE_NAME(sound::Sound, "class sound::Sound")
VP_TYPE_NAME(sound::Geometry, "class sound::Geometry")
VP_TYPE_NAME(sound::Channel, "class sound::Channel")

// The layer's objects are freed through their own release calls, never by a reference.
template <>
struct RefFreesOnDeleteC<sound::Sound> : std::false_type {};
template <>
struct RefFreesOnDeleteC<sound::Geometry> : std::false_type {};

// Reports an empty reference the way RefC does, for the holders that are not a RefC.
template <class T>
void ReportNullReference(const char* operation, const char* message) {
  if constexpr (kChecked) ReportError(TemplateMethodName<T>("RefC", operation).c_str(), message);
}
inline constexpr const char* kNullGetText = " attempting to Get() NULL value in ReferenceC!";
inline constexpr const char* kNullGetPtrText = " attempting to Get() NULL pointer in ReferenceC!";

class SoundSystemRefC {
 public:
  SoundSystemRefC() = default;
  explicit SoundSystemRefC(sound::System* system)
      : link_(system ? std::make_shared<sound::System*>(system) : nullptr) {}

  // The system; an empty or released reference is reported and answers null.
  sound::System* Get() const {
    sound::System* system = Peek();
    if (system == nullptr) ReportNullReference<sound::System>("Get", kNullGetText);
    return system;
  }
  // The system without a report.
  sound::System* Peek() const { return link_ ? *link_ : nullptr; }
  bool IsNull() const { return Peek() == nullptr; }

  // Releases the system for every holder of the link. An empty reference is reported.
  sound::Result Release() {
    sound::System* system = Get();
    if (system == nullptr) return sound::kInvalidHandle;
    *link_ = nullptr;
    return system->release();
  }

 private:
  std::shared_ptr<sound::System*> link_;
};
