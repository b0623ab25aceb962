// Sound occluders on objects: a wall that muffles the direct sound and the reverb of emitters
// behind it. Position and scale report under one label, rotation and both occlusion amounts
// under another: the labels are what scripts' logs are searched for, so they stay shared.

#include "audio/sound_occlusion.h"
#include "audio/sound_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"

namespace {

// A captureless constexpr lambda, so it can be passed as the template argument of
// CreateComponentBody, which hands it the object and the area; the new occluder is made in that
// area's sound space.
constexpr auto kCreateOccluder = [](ObjectC& object, AreaC& area) {
  return object.CreateSoundOccluder(*area.GetSoundSpace());
};

// Of the rows below, only CppSetSoundOccPosition carries this label.
constexpr const char* kPlaceLabel = "LuaSetSoundOccScale";
// Carried by the direct-occlusion and reverb-occlusion rows; the rotation row and the scale row
// carry no label.
constexpr const char* kTurnLabel = "LuaSetSoundOccRotation";

// Each row gives the script name, the body, the family, the argument list, the result list, the
// description and an optional report label. VP_SCRIPT_IDENTITY expands to a string literal, so
// literal concatenation joins it to the rest of the argument list. ComponentAction binds
// kSoundOccluderKind to one SoundOcclusionC member and reads the listed types in order after the
// identity. For example, CppSetSoundOccAsSurface reads offset, length and angle as three floats
// for SetAsUnitSurface.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateSoundOccZorvel", CreateComponentBody<kCreateOccluder>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY, "",
     "Creates the object's sound occluder: geometry that muffles sounds passing through it; give "
     "it a wall with `CppSetSoundOccAsSurface`."},
    {"CppSetSoundOccPosition",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetPosition, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the sound occluder at (x, y) world units; a sync of the object overwrites it.",
     kPlaceLabel},
    {"CppSetSoundOccRotation",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetRotation, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the sound occluder to `angle` radians, counter-clockwise."},
    {"CppSetSoundOccScale",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetScale, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Scales the sound occluder's geometry by (x, y)."},
    {"CppSetSoundOccDirectOcclusion",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetDirectOcclusion, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", value number", "",
     "Sets how much the occluder muffles the direct sound, 0 (not at all) to 1 (fully; 1 at "
     "creation).",
     kTurnLabel},
    {"CppSetSoundOccReverbOcclusion",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetReverbOcclusion, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", value number", "",
     "Sets how much the occluder muffles the reverberation, 0 to 1 (1 at creation).", kTurnLabel},
    {"CppSetSoundOccAsSurface",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetAsUnitSurface, float, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", offset number, length number, angle number", "",
     "Makes the occluder one wall: a strip `length` world units long, centred `offset` units "
     "along its x axis, turned `angle` radians."},
};

}  // namespace

// The library record holds the display name, the name of the registration function, the function
// table, an empty fourth member and the text describing the library as a whole.
const ScriptLibraryC kSoundOcclusionLibrary = {
    "sound occlusion",
    "RegisterSoundOcclusionLibrary",
    kFunctions,
    {},
    "Sound occluders are walls that muffle sounds between an emitter and the listener. Create one "
    "on an object and give it a wall with `CppSetSoundOccAsSurface`."};
