#pragma once
// The navigation path handle for the navigation libraries beside the Parts' own.

struct lua_State;
class NavPathC;

// The path handle on top of the stack, popped: null after the report when it is not a path
// handle or was killed; a path that fails its check is reported and answered all the same.
NavPathC* PopScriptNavPath(lua_State* state, const char* label);

// The Parts' request function's body for a walk request (GroundPathRequestC::toGround): reads the
// agent and both points as it does and answers the path handle.
int PushScriptNavWalkRequest(lua_State* state, const char* label);
