// Particle occluders on objects: shapes the particles collide with, shown as occlusion sprites.

#include "foundation/vector.h"
#include "scene/particle_occluder.h"
#include "scene/particle_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"

namespace {

constexpr auto kCreateOccluder = [](ObjectC& object, AreaC& area) {
  return object.CreateParticleOccluder(*area.GetParticleSpace());
};

constexpr auto kAddTriangle = [](ParticleOccluderC& occluder, float x1, float y1, float x2,
                                 float y2, float x3, float y3) {
  occluder.AddTriangle({x1, y1}, {x2, y2}, {x3, y3});
};

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateParticleOccZorvel", CreateComponentBody<kCreateOccluder>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppParticleOccSetPosition",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::SetPosition, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppParticleOccSetRotation",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::SetRotation, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", angle number", "", kNoRetLabel},
    {"CppParticleOccSetScale",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::SetScale, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppParticleOccAddBox",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::AddBox, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", width number, height number", "", kNoRetLabel},
    {"CppParticleOccAddTriangle",
     ComponentNoRet<kParticleOccluderKind, kAddTriangle, float, float, float, float, float, float>,
     ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     kNoRetLabel},
};

}  // namespace

const ScriptLibraryC kParticleOccluderLibrary = {"particle occluder",
                                                 "RegisterParticleOccluderLibrary", kFunctions};
