// Reverb preset names, in the order they are compared.

#include "audio/reverb.h"

#include "foundation/config.h"
#include "foundation/streams.h"

namespace {

struct ReverbNameC {
  const char* name;
  sound::ReverbPreset preset;
};

// Searched front to back. "default" maps to the generic preset, the same one unrecognized names
// fall back to.
constexpr ReverbNameC kReverbNames[] = {
    {"off", sound::ReverbPreset::kOff},         {"room", sound::ReverbPreset::kRoom},
    {"default", sound::ReverbPreset::kGeneric}, {"cave", sound::ReverbPreset::kCave},
    {"stone", sound::ReverbPreset::kStoneRoom}, {"arena", sound::ReverbPreset::kArena},
    {"forest", sound::ReverbPreset::kForest},   {"bathroom", sound::ReverbPreset::kBathroom},
};

}  // namespace

// Compares whole std::string against C string, so "Cave" or "cave " does not match; it is reported
// and gets the generic preset.
sound::ReverbProperties TranslateToReverbObject(const std::string& name) {
  for (const ReverbNameC& entry : kReverbNames) {
    if (name == entry.name) return sound::ReverbPresetProperties(entry.preset);
  }
  ReportError(VP_METHOD("TranslateToReverbObject"),
              " call to TranslateToReverbObject() had unrecognized reverb setting name: ", name);
  return sound::ReverbPresetProperties(sound::ReverbPreset::kGeneric);
}
