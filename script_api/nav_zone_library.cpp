// Navigation zones on objects: named regions of the area's zone world that agents ask about by
// point. The zone's body sits at (0, 0) without parts until scripts give it boxes and a place.

#include "navigation/nav_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

// As with occluders, the zone is made in the area's navigation space; it stays at (0, 0) with no
// box until the rows below give it one.
constexpr auto kCreateZone = [](ObjectC& object, AreaC& area) {
  return object.CreateNavZone(*area.GetNavSpace());
};
// Joins the two script floats into the vector SetPosition takes; a later sync of the object can
// overwrite this place.
constexpr auto kSetPosition = [](NavZoneC& zone, float x, float y) { zone.SetPosition({x, y}); };
constexpr auto kEnable = &NavZoneC::Enable;
constexpr auto kDisable = &NavZoneC::Disable;
// The id is read unsigned and stored in the signed field that zone queries report: 5 stays 5,
// while 4294967295 becomes -1, as values above 2147483647 wrap into the negatives.
constexpr auto kSetId = [](NavZoneC& zone, unsigned int id) {
  zone.zoneId = static_cast<int32_t>(id);
};

// Every row here is an action, so a failed body gets the action family's failure result.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

// Each ComponentNoRet lists one type per argument after the identity triple; SetId's unsigned int
// matches the "id unsigned" entry.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateNavZoneZorvel", CreateComponentBody<kCreateZone>, kAction, VP_SCRIPT_IDENTITY, "",
     "Creates the object's navigation zone: an area with an id that agents' zone queries report; "
     "give it a box and enable it."},
    {"CppSetNavZonePosition", ComponentNoRet<kNavZoneKind, kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the zone at (x, y) world units; a sync of the object overwrites it.", kNoRetLabel},
    {"CppSetNavZoneScale", ComponentNoRet<kNavZoneKind, &NavZoneC::SetScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "", "Scales the zone's box by (x, y).",
     kNoRetLabel},
    {"CppNavZoneAddBox", ComponentNoRet<kNavZoneKind, &NavZoneC::AddBox, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", width number, height number", "",
     "Gives the zone a `width` by `height` box in world units, centred on it.", kNoRetLabel},
    {"CppNavZoneEnable", ComponentNoRet<kNavZoneKind, kEnable>, kAction, VP_SCRIPT_IDENTITY, "",
     "Puts the zone into the navigation world, where queries find it.", kNoRetLabel},
    {"CppNavZoneDisable", ComponentNoRet<kNavZoneKind, kDisable>, kAction, VP_SCRIPT_IDENTITY, "",
     "Takes the zone out of the navigation world.", kNoRetLabel},
    {"CppNavZoneSetId", ComponentNoRet<kNavZoneKind, kSetId, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", id unsigned", "", "Sets the id that zone queries report for this zone.",
     kNoRetLabel},
};

}  // namespace

// No wrappers; the about paragraph gives the order a script follows: create, box, id, enable.
const ScriptLibraryC kNavZoneLibrary = {
    "navigation zone",
    "RegisterNavZoneLibrary",
    kFunctions,
    {},
    "Navigation zones are named regions of the navigation world: boxes with an id that navigation "
    "agents' zone queries report. Create one on an object, give it a box, an id, and enable it."};
