// Sound occluders on objects: a wall that muffles the direct sound and the reverb of emitters
// behind it. Position and scale report under one label, rotation and both occlusion amounts
// under another: the labels are what scripts' logs are searched for, so they stay shared.

#include "audio/sound_occlusion.h"
#include "audio/sound_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"

namespace {

constexpr auto kCreateOccluder = [](ObjectC& object, AreaC& area) {
  return object.CreateSoundOccluder(*area.GetSoundSpace());
};

constexpr const char* kPlaceLabel = "LuaSetSoundOccScale";
constexpr const char* kTurnLabel = "LuaSetSoundOccRotation";

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateSoundOccZorvel", CreateComponentBody<kCreateOccluder>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetSoundOccPosition",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetPosition, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", kPlaceLabel},
    {"CppSetSoundOccRotation",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetRotation, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetSoundOccScale",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetScale, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppSetSoundOccDirectOcclusion",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetDirectOcclusion, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", value number", "", kTurnLabel},
    {"CppSetSoundOccReverbOcclusion",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetReverbOcclusion, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", value number", "", kTurnLabel},
    {"CppSetSoundOccAsSurface",
     ComponentAction<kSoundOccluderKind, &SoundOcclusionC::SetAsUnitSurface, float, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", offset number, length number, angle number",
     ""},
};

}  // namespace

const ScriptLibraryC kSoundOcclusionLibrary = {"sound occlusion", "RegisterSoundOcclusionLibrary",
                                               kFunctions};
