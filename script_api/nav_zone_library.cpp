// Navigation zones on objects: named regions of the area's zone world that agents ask about by
// point. The zone's body sits at (0, 0) without parts until scripts give it boxes and a place.

#include "navigation/nav_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

constexpr auto kCreateZone = [](ObjectC& object, AreaC& area) {
  return object.CreateNavZone(*area.GetNavSpace());
};
constexpr auto kSetPosition = [](NavZoneC& zone, float x, float y) { zone.SetPosition({x, y}); };
constexpr auto kEnable = [](NavZoneC& zone) { zone.Enable(); };
constexpr auto kDisable = [](NavZoneC& zone) { zone.Disable(); };
constexpr auto kSetId = [](NavZoneC& zone, unsigned int id) {
  zone.zoneId = static_cast<int32_t>(id);
};

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateNavZoneZorvel", CreateComponentBody<kCreateZone>, kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetNavZonePosition", ComponentNoRet<kNavZoneKind, kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppSetNavZoneScale", ComponentNoRet<kNavZoneKind, &NavZoneC::SetScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppNavZoneAddBox", ComponentNoRet<kNavZoneKind, &NavZoneC::AddBox, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", width number, height number", "", kNoRetLabel},
    {"CppNavZoneEnable", ComponentNoRet<kNavZoneKind, kEnable>, kAction, VP_SCRIPT_IDENTITY, "",
     kNoRetLabel},
    {"CppNavZoneDisable", ComponentNoRet<kNavZoneKind, kDisable>, kAction, VP_SCRIPT_IDENTITY, "",
     kNoRetLabel},
    {"CppNavZoneSetId", ComponentNoRet<kNavZoneKind, kSetId, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", id unsigned", "", kNoRetLabel},
};

}  // namespace

const ScriptLibraryC kNavZoneLibrary = {"navigation zone", "RegisterNavZoneLibrary", kFunctions};
