#pragma once
// The body of the "CppCreate...Zorvel" functions that give an object a new component: the object
// is looked up, the area's space asked through the object (which refuses a slot that is already
// filled before the space makes anything, so a refusal leaves no component behind), and both
// failures reported under the function's own label. Every creator runs these steps.

#include <lua.hpp>

#include <cstdint>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/binding.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

// The steps every creator shares: the object the identity names, looked up under `objectLabel`;
// `create(object, area)`, which makes the component, stores it and answers false when the object
// refused it; and both failures reported under the function's own label. The object-not-valid
// line names `objectLabel` followed by `callSuffix`. False after a report.
template <class Create>
bool CreateOnObject(lua_State* state, const char* label, const char* objectLabel,
                    const char* callSuffix, Create&& create) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, objectLabel, address);
  if (object.IsNull()) {
    ReportError(VP_METHOD(label), " object accessed was not valid in call to: ", objectLabel,
                callSuffix, " envIndex: ", address.envIndex, " actIndex: ", address.actIndex,
                " obIndex: ", address.obIndex);
    return false;
  }
  // The object lookup found the area a moment ago.
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  if (area.IsNull() || !create(*object, *area)) {
    ReportError(VP_METHOD(label),
                " zorvel allocation failed for object. Object was:", address.envIndex,
                " actIndex: ", address.actIndex, " obIndex: ", address.obIndex);
    return false;
  }
  return true;
}

// As a row's body, for creators that read more than the identity first: `objectLabel` is the
// name the object lookup reports under and the null-object message quotes (followed by "()").
template <class CreateFn>
int CreateComponentWith(lua_State* state, const char* label, const char* objectLabel,
                        CreateFn&& create) {
  return ActionResult(CreateOnObject(state, label, objectLabel, "()", create));
}

// `Create(object, area)` makes and stores the component, false when the object refused it.
// `ObjectLabel` is the name the object lookup reports under and the null-object message quotes
// (followed by "()"); by default the function's own label.
template <auto Create, const char* ObjectLabel = nullptr>
int CreateComponentBody(lua_State* state, const char* label) {
  const char* objectLabel = ObjectLabel != nullptr ? ObjectLabel : label;
  return ActionResult(CreateOnObject(state, label, objectLabel, "()", Create));
}
