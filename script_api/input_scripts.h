#pragma once
// What the input libraries share: the area an input call asks about, and the key code of a
// per-key call, checked against the driver's stamps before anything is touched.

#include "foundation/ref.h"

struct lua_State;
class AreaC;

// Reads envIndex and answers its area; the world reports a missing one itself. A failed read
// asks for area 0.
RefC<AreaC> InputArea(lua_State* state, const char* label);

// Reads key, then envIndex, as a per-key call takes them. A code outside the driver's stamps (0
// to 511) is reported and answers null before the area is looked up; otherwise the area, as
// InputArea answers it.
RefC<AreaC> KeyCallArea(lua_State* state, const char* label, int& key);
