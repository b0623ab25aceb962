// Navigation occluders on objects: the solid ground and walls the ground map is built from. The
// map reads them only when it is rebuilt, so shaping or moving one shows at the next remap.

#include "navigation/nav_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

// The occluder joins the area's navigation space, whose ground map reads it only when rebuilt, so
// creating one changes no path until the next remap.
constexpr auto kCreateOccluder = [](ObjectC& object, AreaC& area) {
  return object.CreateNavOccluder(*area.GetNavSpace());
};
// Script numbers arrive as separate floats; this joins them into the vector SetPosition takes, x
// first, in the order of the row's "x number, y number".
constexpr auto kSetPosition = [](NavOccC& occluder, float x, float y) {
  occluder.SetPosition({x, y});
};
// Six floats in argument order become three corners, (x1, y1), (x2, y2) and (x3, y3); the row's
// six float types must stay in step with the six entries after the identity triple.
constexpr auto kAddTriangle = [](NavOccC& occluder, float x1, float y1, float x2, float y2,
                                 float x3, float y3) {
  occluder.AddTriangle({x1, y1}, {x2, y2}, {x3, y3});
};
// Member pointers that take no arguments, so their rows list no float types after the kind and
// only the identity triple as arguments.
constexpr auto kEnable = &NavOccC::Enable;
constexpr auto kDisable = &NavOccC::Disable;

// Every row here is an action, so a body that returns kScriptFailure has the action family's
// failure result pushed for it.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

// Rows after the creator carry kNoRetLabel and report under it rather than "Lua" plus the name
// without "Cpp"; the creator keeps that default label.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateNavOccZorvel", CreateComponentBody<kCreateOccluder>, kAction, VP_SCRIPT_IDENTITY, "",
     "Creates the object's navigation occluder: solid ground for the navigation map, which "
     "walking agents stand on and jump between; give it a shape and enable it."},
    {"CppSetNavOccPosition", ComponentNoRet<kNavOccluderKind, kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the navigation occluder at (x, y) world units.", kNoRetLabel},
    {"CppSetNavOccRotation", ComponentNoRet<kNavOccluderKind, &NavOccC::SetRotation, float>,
     kAction, VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the navigation occluder to `angle` radians.", kNoRetLabel},
    {"CppSetNavOccScale", ComponentNoRet<kNavOccluderKind, &NavOccC::SetScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Scales the navigation occluder's first shape by (x, y).", kNoRetLabel},
    {"CppNavOccAddBox", ComponentNoRet<kNavOccluderKind, &NavOccC::AddBox, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", width number, height number", "",
     "Adds a `width` by `height` box in world units, centred on the occluder.", kNoRetLabel},
    {"CppNavOccAddTriangle",
     ComponentNoRet<kNavOccluderKind, kAddTriangle, float, float, float, float, float, float>,
     kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     "Adds the triangle with these corners, in the occluder's frame and world units.", kNoRetLabel},
    {"CppNavOccEnable", ComponentNoRet<kNavOccluderKind, kEnable>, kAction, VP_SCRIPT_IDENTITY, "",
     "Puts the occluder into the navigation world; the map sees it at its next remap "
     "(`CppRemapGroundSpaceHACK`).",
     kNoRetLabel},
    {"CppNavOccDisable", ComponentNoRet<kNavOccluderKind, kDisable>, kAction, VP_SCRIPT_IDENTITY,
     "", "Takes the occluder out of the navigation world.", kNoRetLabel},
};

}  // namespace

// The routine name is how the build order lists this library; the empty braces mean it defines no
// Lua wrappers.
const ScriptLibraryC kNavOccluderLibrary = {
    "navigation occluder",
    "RegisterNavOccluderLibrary",
    kFunctions,
    {},
    "Navigation occluders are the solid ground of the navigation world: the \"ground\" map "
    "rasterises them into the places agents can stand and the jumps between them. Enable them, "
    "then rebuild the map with `CppRemapGroundSpaceHACK` before asking for paths."};
