#pragma once
// The body of the "CppCreate...Zorvel" functions that give an object a new component and read
// nothing else: the object is looked up, the area's space asked through the object (which
// refuses a slot that is already filled before the space makes anything, so a refusal leaves no
// component behind), and both failures reported under the function's own label.

#include <lua.hpp>

#include <cstdint>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/binding.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

// `create(object, area)` makes and stores the component, false when the object refused it.
// `objectLabel` is the name the object lookup reports under and the null-object message quotes
// (followed by "()").
template <class CreateFn>
int CreateComponentWith(lua_State* state, const char* label, const char* objectLabel,
                        CreateFn&& create) {
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, objectLabel, address);
  if (object.IsNull()) {
    ReportError(VP_METHOD(label), " object accessed was not valid in call to: ", objectLabel,
                "() envIndex: ", address.envIndex, " actIndex: ", address.actIndex,
                " obIndex: ", address.obIndex);
    return kScriptFailure;
  }
  AreaC& area = *WorldC::Instance()->GetArea(static_cast<uint32_t>(address.envIndex));
  if (!create(*object, area)) {
    ReportError(VP_METHOD(label), " zorvel allocation failed for object. Object was:",
                address.envIndex, " actIndex: ", address.actIndex, " obIndex: ",
                address.obIndex);
    return kScriptFailure;
  }
  return 0;
}

// The same as a row's body; `ObjectLabel` by default the function's own label.
template <auto Create, const char* ObjectLabel = nullptr>
int CreateComponentBody(lua_State* state, const char* label) {
  return CreateComponentWith(state, label, ObjectLabel != nullptr ? ObjectLabel : label, Create);
}
