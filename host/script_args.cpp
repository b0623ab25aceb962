/*
 * Pops script arguments from the top of the Lua stack into native values and pushes native values
 * back. Each scalar reader checks that a value is there, runs its type test only in the checked
 * build, converts, pops one value and reports failures under its own name. The Vector2 reader pops
 * y before x, so scripts push x first. PopUintVector reads a whole array table after taking its
 * length in protected mode. The table pushers rely on ScriptStoreTableEntry, which expects the
 * table just below a key and a value.
 */
#include "host/script_args.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <iostream>

#include "foundation/scalar.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"

// Numbers reach native code through a 32-bit float, so integers are exact only up to 2^24.
// A float that is NaN, infinite or outside the int range has no integer value: the integer
// readers treat it as "not an integer" and never convert it.

namespace {

// Each element reader's name in its reports and its three messages.
struct ReaderTextsC {
  // The notInteger text is null for the readers that never report it.
  const char* name;
  const char* empty;
  const char* type;
  const char* notInteger;
};

constexpr ReaderTextsC kFloatTexts = {
    "PopFloat", " called PopFloat() on an empty lua stack from call to: ",
    " call to PopFloat() to lua did not evaluate to a number or value convertable to a number "
    "from call to: ",
    nullptr};
constexpr ReaderTextsC kIntegerTexts = {
    "PopInteger", " called PopInteger() on an empty lua stack from call to: ",
    " call to PopInteger() did not evaluate to a number or value convertable to a number from "
    "call to: ",
    " call to PopInteger() did not evaluate to an integer value from call to: "};
constexpr ReaderTextsC kUnsignedTexts = {
    "PopUnsignedInteger", " called PopUnsignedInteger() on an empty lua stack from call to: ",
    " call to PopUnsignedInteger() did not evaluate to a number or value convertable to a number "
    "from call to: ",
    " call to PopUnsignedInteger() did not evaluate to an integer value from call to: "};
constexpr ReaderTextsC kBoolTexts = {
    "PopBool", " called PopBool() on an empty lua stack from call to: ",
    " call to PopBool() did not evaluate to a boolean or value convertable to a boolean from "
    "call to: ",
    nullptr};
constexpr ReaderTextsC kStringTexts = {
    "PopString", " called PopString() on an empty lua stack from call to: ",
    " call to PopString() to lua did not evaluate to a string or value convertable to a number "
    "from call to: ",
    nullptr};
constexpr ReaderTextsC kUserDataTexts = {
    "__PopUserData", " called PopUserData() on an empty lua stack from call to: ",
    " call to PopUserData() did not evaluate to userdata from call to: ", nullptr};

// In the unchecked build nothing is written, and readers fail silently.
void Report(const ReaderTextsC& texts, const char* message, const char* caller) {
  if (kChecked) ReportError(texts.name, message, caller);
}

// The front every element reader shares: a value must be there and, in the checked build, it
// must pass the reader's type test. The release build tests nothing but the empty stack.
using TypeTest = bool (*)(lua_State* state);
bool IsNumber(lua_State* state) { return lua_isnumber(state, -1); }
bool IsBoolean(lua_State* state) { return lua_isboolean(state, -1); }
bool IsText(lua_State* state) { return lua_isstring(state, -1); }
bool IsUserData(lua_State* state) { return lua_isuserdata(state, -1); }

// A failed check leaves the value on the stack; only the callers pop, after success.
bool TopReadable(lua_State* state, const ReaderTextsC& texts, TypeTest test, const char* caller) {
  if (lua_gettop(state) == 0) {
    Report(texts, texts.empty, caller);
    return false;
  }
  if (kChecked && !test(state)) {
    Report(texts, texts.type, caller);
    return false;
  }
  return true;
}

// Pops the number on top (a non-number reads as 0) and truncates it to an int through a float.
// Returns false, with the value popped and nothing converted, when the float has no int value;
// `whole` tells whether the truncation kept the value.
bool PopTruncated(lua_State* state, int& asInt, bool& whole) {
  // Example: 3.7 gives asInt 3 with whole false; 5.0 gives 5 with whole true; 16777217 rounds to
  // 16777216 in the float cast and then reads as whole.
  const float asFloat = static_cast<float>(lua_tonumber(state, -1));
  lua_pop(state, 1);
  if (!TruncateToInt(asFloat, asInt)) return false;
  whole = static_cast<float>(asInt) == asFloat;
  return true;
}

}  // namespace

bool PopFloat(lua_State* state, float& out, const char* caller) {
  // The unchecked build tests the type here anyway, so a non-number fails with a plain note on
  // standard output and stays on the stack.
  if (!kChecked && (lua_gettop(state) == 0 || !IsNumber(state))) {
    std::cout << "failed" << std::endl;
    return false;
  }
  if (!TopReadable(state, kFloatTexts, IsNumber, caller)) return false;
  out = static_cast<float>(lua_tonumber(state, -1));
  lua_pop(state, 1);
  return true;
}

bool PopInteger(lua_State* state, int& out, const char* caller) {
  if (!TopReadable(state, kIntegerTexts, IsNumber, caller)) return false;
  int value = 0;
  bool whole = false;
  const bool fits = PopTruncated(state, value, whole);
  // Written even when the checked build then rejects a fractional value. In the unchecked build a
  // fractional value passes truncated: 2.5 gives 2 and true.
  if (fits) out = value;
  if (fits && (whole || !kChecked)) return true;
  Report(kIntegerTexts, kIntegerTexts.notInteger, caller);
  return false;
}

bool PopUnsignedInteger(lua_State* state, unsigned int& out, const char* caller) {
  if (!TopReadable(state, kUnsignedTexts, IsNumber, caller)) return false;
  int value = 0;
  bool whole = false;
  // Unlike PopInteger, out is left untouched on every failure.
  if (!PopTruncated(state, value, whole) || (kChecked && !whole)) {
    Report(kUnsignedTexts, kUnsignedTexts.notInteger, caller);
    return false;
  }
  if (kChecked && value < 0) {
    Report(kUnsignedTexts,
           " call to PopUnsignedInteger() evaluated to a negative integer in call to: ", caller);
    return false;
  }
  // In the unchecked build negatives reach this cast: -1 gives 4294967295.
  out = static_cast<unsigned int>(value);
  return true;
}

bool PopBool(lua_State* state, bool& out, const char* caller) {
  if (!TopReadable(state, kBoolTexts, IsBoolean, caller)) return false;
  // Without IsBoolean in the unchecked build, any value converts by Lua truth: only nil and false
  // give false, while 0 and the empty string give true.
  out = lua_toboolean(state, -1) != 0;
  lua_pop(state, 1);
  return true;
}

bool PopString(lua_State* state, std::string& out, const char* caller) {
  if (!TopReadable(state, kStringTexts, IsText, caller)) return false;
  // The release build has no type test, but a value without text is never read as one.
  std::size_t length = 0;
  const char* text = lua_tolstring(state, -1, &length);
  if (text != nullptr) out.assign(text, length);
  lua_pop(state, 1);
  return text != nullptr;
}

bool __PopUserData(lua_State* state, void*& out, const char* caller) {
  if (!TopReadable(state, kUserDataTexts, IsUserData, caller)) return false;
  // Gives the block address for full userdata and the stored pointer for light userdata. In the
  // unchecked build other types give null yet still return true.
  out = lua_touserdata(state, -1);
  lua_pop(state, 1);
  return true;
}

namespace {

// Runs the length operator in protected mode: a failing __len must not jump over the reader's
// callers, which are C++ frames.
int LengthOf(lua_State* state) {
  lua_pushinteger(state, luaL_len(state, 1));
  return 1;
}

// Expects the table on top and pushes the function plus a copy of the table as its argument. Both
// branches pop the result or the error, leaving the table where it was.
bool ProtectedLength(lua_State* state, long& length) {
  lua_pushcfunction(state, LengthOf);
  lua_pushvalue(state, -2);
  if (lua_pcall(state, 1, 1, 0) != LUA_OK) {
    lua_pop(state, 1);
    return false;
  }
  length = static_cast<long>(lua_tointeger(state, -1));
  lua_pop(state, 1);
  return true;
}

// Accepts any double strictly inside the int64 range and keeps the low 32 bits after truncation
// toward zero: -1.0 gives 4294967295, 4294967296.0 gives 0, and 2.9 gives 2. NaN fails the
// comparison and returns false.
bool ToUint32(double value, unsigned int& out) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
  out = static_cast<unsigned int>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
  return true;
}

}  // namespace

bool PopUintVector(std::vector<unsigned int>& out, lua_State* state) {
  const char* method = VP_METHOD("PopUintVector");
  if (lua_gettop(state) == 0) {
    ReportError(method, " stack was empty");
    return false;
  }
  if (!lua_istable(state, -1)) {
    ReportError(method, " type was not table");
    return false;
  }
  long length = 0;
  if (!ProtectedLength(state, length)) {
    ReportError(method, " table length could not be read");
    return false;
  }
  // Elements are read raw by index 1..length, so __index never supplies them, while __len may
  // still set the length. Values are appended after whatever out already holds. On a bad element,
  // both the element and the table stay on the stack; only full success pops the table.
  for (long i = 1; i <= length; ++i) {
    lua_rawgeti(state, -1, static_cast<int>(i));
    unsigned int value = 0;
    if (!lua_isnumber(state, -1) || !ToUint32(lua_tonumber(state, -1), value)) {
      ReportError(method, " table did not contain a number at index: ", i);
      return false;
    }
    out.push_back(value);
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  return true;
}

// ---- Pushers ---------------------------------------------------------------------------------

void PushFloat(lua_State* state, float value) { lua_pushnumber(state, value); }

void PushVector2(lua_State* state, const Vector2& value) {
  lua_pushnumber(state, value.x);
  lua_pushnumber(state, value.y);
}

void PushString(lua_State* state, const std::string& text) {
  lua_pushlstring(state, text.data(), text.size());
}
void PushStringCopy(lua_State* state, std::string text) { PushString(state, text); }
void PushStringOwned(lua_State* state, std::string text) { PushString(state, text); }

// Expects the target table on top; fills keys 1..n, leaves the table on top and returns n.
int PushStringVector(lua_State* state, const std::vector<std::string>& strings) {
  int key = 0;
  for (const std::string& text : strings) {
    lua_pushnumber(state, ++key);
    PushString(state, text);
    ScriptStoreTableEntry(state);
  }
  return key;
}

void PushUintVector(lua_State* state, const std::vector<unsigned int>& values) {
  int key = 0;
  for (unsigned int value : values) {
    // Example: {3, 4294967295} becomes [1]=3, [2]=-1.
    lua_pushnumber(state, ++key);
    // Pushed as a signed 32-bit value: scripts see 2^31 and above as negative numbers.
    lua_pushinteger(state, static_cast<std::int32_t>(value));
    ScriptStoreTableEntry(state);
  }
}

void* NewUserDataWithMetatable(std::size_t size, const std::string& name, lua_State* state) {
  // Leaves the new userdata on top. luaL_newmetatable creates the named registry metatable only
  // the first time, printing a note then, and pushes it either way; lua_setmetatable pops it onto
  // the userdata. An empty name leaves the userdata without a metatable.
  void* memory = lua_newuserdata(state, size);
  if (!name.empty()) {
    if (luaL_newmetatable(state, name.c_str()) != 0) {
      std::cout << "Creating new metatable: " << name << std::endl;
    }
    lua_setmetatable(state, -2);
  }
  return memory;
}

// ---- Typed forms -----------------------------------------------------------------------------

bool ScriptPop(lua_State* state, float& out, const char* caller) {
  return PopFloat(state, out, caller);
}
bool ScriptPop(lua_State* state, double& out, const char* caller) {
  // Goes through a float, so the double keeps only float precision: 0.1 comes back as about
  // 0.100000001490116.
  float value = 0.0f;
  if (!PopFloat(state, value, caller)) return false;
  out = value;
  return true;
}
bool ScriptPop(lua_State* state, int& out, const char* caller) {
  return PopInteger(state, out, caller);
}
bool ScriptPop(lua_State* state, unsigned int& out, const char* caller) {
  return PopUnsignedInteger(state, out, caller);
}
bool ScriptPop(lua_State* state, bool& out, const char* caller) {
  return PopBool(state, out, caller);
}
bool ScriptPop(lua_State* state, std::string& out, const char* caller) {
  return PopString(state, out, caller);
}
bool ScriptPop(lua_State* state, Vector2& out, const char* caller) {
  return PopFloat(state, out.y, caller) && PopFloat(state, out.x, caller);
}

// Pops the key and the value and stores them in the table just below them; a __newindex on that
// table is honoured.
void ScriptStoreTableEntry(lua_State* state) { lua_settable(state, -3); }

// ---- Type lists ------------------------------------------------------------------------------

TypeList MakeNumberTypeList() { return {"number"}; }
TypeList MakeNumberTypeListCopy() { return {"number"}; }
TypeList MakeNumberNumberTypeList() { return {"number", "number"}; }
TypeList MakeIntegerTypeList() { return {"integer"}; }
TypeList MakeNonnegativeIntegerTypeList() { return {"nonnegative_integer"}; }

// Concatenates the lists in order into out, stopping at the first empty list or at the end of
// lists; count only decides whether the range message is written. Example: {{"number"},
// {"integer"}, {}, {"x"}} gives {"number", "integer"}.
void TransformTypeList(const std::vector<TypeList>& lists, TypeList& out, std::size_t count) {
  out.clear();
  for (std::size_t i = 0, passes = 0;; ++i) {
    if (i >= count)
      gErrorStream << "ERROR: TransformTypeList went out of range on pointer list" << LineEnd;
    // Past the lists actually given there is nothing more to read.
    if (i >= lists.size() || lists[i].empty()) return;
    out.insert(out.end(), lists[i].begin(), lists[i].end());
    if (++passes > 100000)
      gErrorStream << "ERROR: sanity check fained in TransformTypeList" << LineEnd;
  }
}

// Only writes the message when the height differs from expected; the stack itself is never
// changed.
void CheckStackTop(lua_State* state, int expected) {
  if (lua_gettop(state) != expected) WriteErrorLine("STOP: top not equal to ");
}
