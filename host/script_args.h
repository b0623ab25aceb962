#pragma once
// Reading a native function's arguments from the Lua stack and pushing its results.
//
// The readers work on the top of the stack, so a function reads its last argument first. A
// reader checks the value, converts it, pops it and returns true; on failure it reports under
// its own name with the calling function's label ("LuaCreateActor" for "CppCreateActor") and
// returns false. Readers never raise a Lua error, so they are safe to call from C++ frames.
// The release build drops the checks and messages but still refuses to read an empty stack or
// convert a number that has no integer value.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vector.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* state);

// ---- Element readers -------------------------------------------------------------------------

bool PopFloat(lua_State* state, float& out, const char* caller);
bool PopInteger(lua_State* state, int& out, const char* caller);
bool PopUnsignedInteger(lua_State* state, unsigned int& out, const char* caller);
bool PopBool(lua_State* state, bool& out, const char* caller);
bool PopString(lua_State* state, std::string& out, const char* caller);
bool __PopUserData(lua_State* state, void*& out, const char* caller);

// Appends the numbers of the table on top (keys 1 to #t) to out, then pops the table.
bool PopUintVector(std::vector<unsigned int>& out, lua_State* state);

// ---- Pushers ---------------------------------------------------------------------------------

void PushFloat(lua_State* state, float value);
void PushVector2(lua_State* state, const Vector2& value);
void PushString(lua_State* state, const std::string& text);
void PushStringCopy(lua_State* state, std::string text);
void PushStringOwned(lua_State* state, std::string text);

// Both fill the table the caller pushed (keys 1 to n); the table stays on top.
int PushStringVector(lua_State* state, const std::vector<std::string>& strings);
void PushUintVector(lua_State* state, const std::vector<unsigned int>& values);

// A full userdata of `size` bytes, left on the stack, with the registry metatable `name`
// (created on first use) unless the name is empty.
void* NewUserDataWithMetatable(std::size_t size, const std::string& name, lua_State* state);

// ---- Typed forms, so generated glue can pop by type --------------------------------

bool ScriptPop(lua_State* state, float& out, const char* caller);
bool ScriptPop(lua_State* state, double& out, const char* caller);  // float precision
bool ScriptPop(lua_State* state, int& out, const char* caller);
bool ScriptPop(lua_State* state, unsigned int& out, const char* caller);
bool ScriptPop(lua_State* state, bool& out, const char* caller);
bool ScriptPop(lua_State* state, std::string& out, const char* caller);
bool ScriptPop(lua_State* state, Vector2& out, const char* caller);  // y first

// Stores the key and value on top of the stack into the table below them, popping both.
void ScriptStoreTableEntry(lua_State* state);

// ---- Argument type lists of script methods ---------------------------------------------------

using TypeList = std::vector<std::string>;

TypeList MakeNumberTypeList();
TypeList MakeNumberTypeListCopy();
TypeList MakeNumberNumberTypeList();
TypeList MakeIntegerTypeList();
TypeList MakeNonnegativeIntegerTypeList();

// Concatenates per-argument lists up to the first empty one. Callers end their lists with an
// empty list and count it in `count`.
void TransformTypeList(const std::vector<TypeList>& lists, TypeList& out, std::size_t count);

// Reports when the stack height is not the number of results the caller declares.
void CheckStackTop(lua_State* state, int expected);
