#pragma once
// The navigation path handle, shared by the navigation library and its extensions.

struct lua_State;
class NavPathC;

// What the path functions address: the path of the handle on top of the stack, popped. As a kind
// of the binding kit (script_api/component_binding.h), a row names its operation on the path.
struct NavPathKindC {
  // Null after the report when the value is not a path handle or was killed; a path that fails
  // its check is reported and answered all the same.
  static NavPathC* Pop(lua_State* state, const char* label);

  // A handle carries no indices, so the address is left as it is.
  template <class Address>
  static NavPathC* Resolve(lua_State* state, const char* label, Address&) {
    return Pop(state, label);
  }
};
inline constexpr NavPathKindC kNavPathKind{};

// The path request's body for a walk request (GroundPathRequestC::toGround): reads the
// agent and both points as it does and answers the path handle.
int PushScriptNavWalkRequest(lua_State* state, const char* label);
