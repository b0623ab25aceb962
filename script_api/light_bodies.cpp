/*
 * Resolves the script's target object to its light or its light object, and answers an empty
 * handle after a report when the object lookup fails or the object lacks that component.
 * GetLightSafe gives the object lookup its own name and puts the caller's label in its own report,
 * with envIndex and actIndex. GetLightObjectSafe gives the object lookup the caller's label and
 * adds obIndex to its report for an invalid object.
 */
#include "script_api/light_bodies.h"

HandleC<LightC> GetLightSafe(lua_State* state, const char* label) {
  ScriptAddressC address;
  // The object lookup names this lookup, not the caller; the caller's label follows below.
  const RefC<ObjectC> object = GetObjectSafe(state, "GetLightSafe", address);
  // Both failures share one report, and only the text between the method name and the label
  // differs.
  const char* failure = nullptr;
  if (object.IsNull()) {
    failure = " object accessed was not valid in call to: ";
  } else if (!object->light.IsValid()) {
    failure = " object accessed did not have a valid light in call to: ";
  } else {
    return object->light;
  }
  ReportError(VP_METHOD("GetLightSafe"), failure, label, " envIndex: ", address.envIndex,
              " actIndex: ", address.actIndex);
  return {};
}

HandleC<LightSpaceObjectC> GetLightObjectSafe(lua_State* state, const char* label) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportError(VP_METHOD("GetLightObjectSafe"), " object accessed was not valid in call to: ",
                label, " envIndex: ", address.envIndex, " actIndex: ", address.actIndex,
                " obIndex: ", address.obIndex);
    return {};
  }
  if (!object->lightObject.IsValid()) {
    ReportError(VP_METHOD("GetLightObjectSafe"),
                " object accessed did not have a valid light object in call to: ", label,
                " envIndex: ", address.envIndex, " actIndex: ", address.actIndex);
    return {};
  }
  return object->lightObject;
}
