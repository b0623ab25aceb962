// Particle occluders on objects: shapes the particles collide with, shown as occlusion sprites.

#include "foundation/vector.h"
#include "scene/particle_occluder.h"
#include "scene/particle_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"

namespace {

// Builds the object's occluder in the particle space of the area the call names. The space pointer
// is dereferenced as it comes, so the area is expected to have a particle space by the time a
// script creates this component.
constexpr auto kCreateOccluder = [](ObjectC& object, AreaC& area) {
  return object.CreateParticleOccluder(*area.GetParticleSpace());
};

// ComponentNoRet hands the script's numbers over one by one, while AddTriangle takes three points.
// This adapter pairs them up in signature order: x1 with y1 is the first corner, x2 with y2 the
// second, and x3 with y3 the third.
constexpr auto kAddTriangle = [](ParticleOccluderC& occluder, float x1, float y1, float x2,
                                 float y2, float x3, float y3) {
  occluder.AddTriangle({x1, y1}, {x2, y2}, {x3, y3});
};

// Each row pairs a script name with its handler, result family, signature and summary. In the
// ComponentNoRet rows, the float types listed after the callee must match the numbers named after
// the identity triple in the signature string, in count and in order, because that string is what
// documents them to scripts.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateParticleOccZorvel", CreateComponentBody<kCreateOccluder>, ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY, "",
     "Creates the object's particle occluder: a shape particles collide with, shown as an "
     "occlusion sprite; give it a box or triangle."},
    {"CppParticleOccSetPosition",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::SetPosition, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the particle occluder at (x, y) world units; a sync of the object overwrites it.",
     kNoRetLabel},
    {"CppParticleOccSetRotation",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::SetRotation, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the particle occluder to `angle` radians.", kNoRetLabel},
    {"CppParticleOccSetScale",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::SetScale, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Scales the particle occluder by (x, y).", kNoRetLabel},
    {"CppParticleOccAddBox",
     ComponentNoRet<kParticleOccluderKind, &ParticleOccluderC::AddBox, float, float>,
     ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", width number, height number", "",
     "Gives the particle occluder a `width` by `height` box in world units, centred on it.",
     kNoRetLabel},
    {"CppParticleOccAddTriangle",
     ComponentNoRet<kParticleOccluderKind, kAddTriangle, float, float, float, float, float, float>,
     ScriptFamilyE::kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     "Gives the particle occluder the triangle with these corners, in its frame and world units.",
     kNoRetLabel},
};

}  // namespace

// Joins the library's name, the name string of its registration, the rows above, an empty list and
// the paragraph that introduces the library in the reference.
const ScriptLibraryC kParticleOccluderLibrary = {
    "particle occluder",
    "RegisterParticleOccluderLibrary",
    kFunctions,
    {},
    "Particle occluders are shapes that particles collide with, shown as occlusion sprites. "
    "Create one on an object and give it a box or a triangle."};
