#pragma once
// Ambient reverb presets by the names scripts use.

#include <string>

#include "platform/sound/sound.h"

// The preset a name stands for; names match whole and case-sensitively. Any other name is
// reported and gives the generic reverb.
sound::ReverbProperties TranslateToReverbObject(const std::string& name);
