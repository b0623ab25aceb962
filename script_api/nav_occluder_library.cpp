// Navigation occluders on objects: the solid ground and walls the ground map is built from. The
// map reads them only when it is rebuilt, so shaping or moving one shows at the next remap.

#include "navigation/nav_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

constexpr auto kCreateOccluder = [](ObjectC& object, AreaC& area) {
  return object.CreateNavOccluder(*area.GetNavSpace());
};
constexpr auto kSetPosition = [](NavOccC& occluder, float x, float y) {
  occluder.SetPosition({x, y});
};
constexpr auto kAddTriangle = [](NavOccC& occluder, float x1, float y1, float x2, float y2,
                                 float x3, float y3) {
  occluder.AddTriangle({x1, y1}, {x2, y2}, {x3, y3});
};
constexpr auto kEnable = [](NavOccC& occluder) { occluder.Enable(); };
constexpr auto kDisable = [](NavOccC& occluder) { occluder.Disable(); };

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateNavOccZorvel", CreateComponentBody<kCreateOccluder>, kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetNavOccPosition", ComponentNoRet<kNavOccluderKind, kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppSetNavOccRotation", ComponentNoRet<kNavOccluderKind, &NavOccC::SetRotation, float>,
     kAction, VP_SCRIPT_IDENTITY ", angle number", "", kNoRetLabel},
    {"CppSetNavOccScale", ComponentNoRet<kNavOccluderKind, &NavOccC::SetScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppNavOccAddBox", ComponentNoRet<kNavOccluderKind, &NavOccC::AddBox, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", width number, height number", "", kNoRetLabel},
    {"CppNavOccAddTriangle",
     ComponentNoRet<kNavOccluderKind, kAddTriangle, float, float, float, float, float, float>,
     kAction,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number", "",
     kNoRetLabel},
    {"CppNavOccEnable", ComponentNoRet<kNavOccluderKind, kEnable>, kAction, VP_SCRIPT_IDENTITY, "",
     kNoRetLabel},
    {"CppNavOccDisable", ComponentNoRet<kNavOccluderKind, kDisable>, kAction, VP_SCRIPT_IDENTITY,
     "", kNoRetLabel},
};

}  // namespace

const ScriptLibraryC kNavOccluderLibrary = {"navigation occluder", "RegisterNavOccluderLibrary",
                                            kFunctions};
