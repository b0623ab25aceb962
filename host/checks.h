#pragma once
// The scripts' argument checker: a Lua function calls checks("number", "?table", ...) first,
// one declaration per parameter. A declaration lists type names separated by "|"; a leading
// "?" also accepts nil, and "?" alone accepts anything. A name matches the value's Lua type,
// the "__type" string of its metatable, or a function of the "checkers" table that accepts it.
// A mismatch is reported, handed to the scripts' "TypeErrorHandler" and raised as a Lua error.
// The release build's "checks" accepts everything.

#include <string_view>

struct lua_State;
class ScriptVmC;

void RegisterChecks(lua_State* state);
void RegisterChecks(ScriptVmC& wrapper);

// The Lua global "checks".
int checks(lua_State* state);

// Whether the type name `actual` satisfies the declaration `expected`. Every alternative but
// the last matches as a prefix of actual, so "tab|nil" accepts "table".
bool matches(std::string_view actual, std::string_view expected);

// Reports the mismatch of parameter `argument` and raises the Lua error; never returns.
[[noreturn]] void ReportCheckFailure(int level, lua_State* state, int argument,
                                     const char* expected, const char* actual);
