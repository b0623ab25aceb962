// Reverb rooms, taken from OpenAL's EFX preset table.

#include <AL/efx-presets.h>

#include <cstring>

#include "platform/sound/sound.h"

namespace sound {

namespace {

// Copies each EFX preset field into the engine's struct; the environment number comes from the
// caller.
ReverbProperties FromEfx(int environment, const EFXEAXREVERBPROPERTIES& e) {
  ReverbProperties p;
  p.environment = environment;
  p.density = e.flDensity;
  p.diffusion = e.flDiffusion;
  p.gain = e.flGain;
  p.gainHF = e.flGainHF;
  p.gainLF = e.flGainLF;
  p.decayTime = e.flDecayTime;
  p.decayHFRatio = e.flDecayHFRatio;
  p.decayLFRatio = e.flDecayLFRatio;
  p.reflectionsGain = e.flReflectionsGain;
  p.reflectionsDelay = e.flReflectionsDelay;
  // The pan arrays are copied whole, one sizeof of the destination array each.
  std::memcpy(p.reflectionsPan, e.flReflectionsPan, sizeof p.reflectionsPan);
  p.lateReverbGain = e.flLateReverbGain;
  p.lateReverbDelay = e.flLateReverbDelay;
  std::memcpy(p.lateReverbPan, e.flLateReverbPan, sizeof p.lateReverbPan);
  p.echoTime = e.flEchoTime;
  p.echoDepth = e.flEchoDepth;
  p.modulationTime = e.flModulationTime;
  p.modulationDepth = e.flModulationDepth;
  p.airAbsorptionGainHF = e.flAirAbsorptionGainHF;
  p.hfReference = e.flHFReference;
  p.lfReference = e.flLFReference;
  p.roomRolloffFactor = e.flRoomRolloffFactor;
  p.decayHFLimit = e.iDecayHFLimit;
  return p;
}

}  // namespace

ReverbProperties ReverbPresetProperties(ReverbPreset preset) {
  switch (preset) {
    // Off keeps the generic room's parameters; only environment -1 marks the reverb as off.
    case ReverbPreset::kOff: return FromEfx(-1, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_GENERIC);
    case ReverbPreset::kGeneric:
      return FromEfx(0, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_GENERIC);
    case ReverbPreset::kRoom: return FromEfx(2, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_ROOM);
    case ReverbPreset::kBathroom:
      return FromEfx(3, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_BATHROOM);
    case ReverbPreset::kStoneRoom:
      return FromEfx(5, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_STONEROOM);
    case ReverbPreset::kCave: return FromEfx(8, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_CAVE);
    case ReverbPreset::kArena: return FromEfx(9, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_ARENA);
    case ReverbPreset::kForest: return FromEfx(15, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_FOREST);
  }
  // Reached only for a value outside the enumerators, which falls back to the generic room.
  return FromEfx(0, EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_GENERIC);
}

}  // namespace sound
