#pragma once
// The engine keeps positions in single precision and the rigid-body library in double: every
// value crossing between them goes through these two.

#include "foundation/vector.h"
#include "physics/rigid/vec.h"

inline rbVec2 Widen(const Vector2& v) { return rbV(v.x, v.y); }
inline Vector2 Narrow(rbVec2 v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
