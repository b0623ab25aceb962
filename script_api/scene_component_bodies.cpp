/*
 * Looks up the object a script names, runs the given create callback on that object and its area,
 * and answers false with a report when the object, its area or the creation fails.
 */
#include "script_api/scene_component_bodies.h"

#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

bool CreateComponentInSlot(lua_State* state, const char* label,
                           bool (*create)(AreaC& area, ObjectC& object)) {
  ScriptAddressC address;
  // The indices the lookup read land in address; both reports below quote them.
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportError(VP_METHOD(label), " object accessed was not valid in call to: ", label,
                "() envIndex: ", address.envIndex, " actIndex: ", address.actIndex,
                " obIndex: ", address.obIndex);
    return false;
  }
  // The object lookup found the area a moment ago.
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  // A missing area and a refused creation share one report.
  if (area.IsNull() || !create(*area, *object)) {
    ReportError(VP_METHOD(label), " zorvel allocation failed for object. Object was:",
                address.envIndex, " actIndex: ", address.actIndex, " obIndex: ", address.obIndex);
    return false;
  }
  return true;
}
