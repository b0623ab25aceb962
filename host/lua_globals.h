#pragma once
// Global lookups and assignments made from native code outside any protected call.
//
// Scripts may give the globals table a metatable (a "strict" mode that raises on unknown
// names is common). A raw lua_getglobal/lua_setglobal from native code would then raise with
// no protected call around it and end the process through the panic handler, so the engine's
// own lookups run protected: a failing lookup prints the Lua error and reads as nil, a failing
// assignment prints it and leaves the global as it was.

#include <string>

struct lua_State;

// Pushes exactly one value: the global, or nil when the lookup raised.
void PushGlobalProtected(lua_State* state, const std::string& name);
// Pops the value on top and assigns it to the global; false when the assignment raised.
bool AssignGlobalProtected(lua_State* state, const std::string& name);

// How a stack value reads in error reports: strings and numbers as text, tables and userdata
// as tostring gives them (their __tostring when they have one), anything else, and a
// __tostring that raises, by the type name.
std::string LuaValueText(lua_State* state, int index);
