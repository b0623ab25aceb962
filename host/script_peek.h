#pragma once
// Non-popping forms of the number readers, for the fast paths that take several arguments in one
// pass: each answers what its reader would store, and false wherever the reader would fail or
// report, without touching the stack or reporting anything. Inline, as they run on nearly every
// script call.

#include <lua.hpp>

#include "foundation/scalar.h"

// What PopFloat stores for the value at `index`; lua_tonumberx accepts exactly what the reader
// accepts (numbers and numeric strings).
inline bool PeekFloat(lua_State* state, int index, float& out) {
  int isNumber = 0;
  const lua_Number value = lua_tonumberx(state, index, &isNumber);
  if (isNumber == 0) return false;
  out = static_cast<float>(value);
  return true;
}

// What PopInteger stores for the value at `index` when the value is an integer through the
// reader's float, so that neither build fails or reports it.
inline bool PeekInteger(lua_State* state, int index, int& out) {
  float value = 0.0f;
  int truncated = 0;
  if (!PeekFloat(state, index, value) || !TruncateToInt(value, truncated)) return false;
  if (static_cast<float>(truncated) != value) return false;
  out = truncated;
  return true;
}
