// Stateless numeric helpers for scripts. None has a failure result: a failed read is reported
// and the function computes with the value the local holds.

#include <array>

#include "foundation/analytic_circle.h"
#include "foundation/color_hash.h"
#include "script_api/manifest.h"

namespace {

// Both values are read so that an argument of the wrong type is reported under the label; they are
// then unused, and the answer is 0 whatever they hold.
int ComposeIntegers(lua_State* state, const char* label) {
  unsigned int a = 0;
  unsigned int b = 0;
  ReadArgs(state, label, a, b);
  return Push(state, 0);
}

// A failed read leaves n at 0, so the colour for 0 is answered; the three components are pushed in
// array order as r, g, b.
int HashToColor(lua_State* state, const char* label) {
  unsigned int n = 0;
  ReadArgs(state, label, n);
  const std::array<double, 3> colour = HashIntegerToColor(n);
  return Push(state, colour[0], colour[1], colour[2]);
}

// The locals hold the fallbacks a failed read leaves: radius 1, side 1 and every coordinate 0.
int CirclePortionOverLine(lua_State* state, const char* label) {
  float x = 0.0f, y = 0.0f, radius = 1.0f, startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
  int side = 1;
  ReadArgs(state, label, x, y, radius, startX, startY, endX, endY, side);
  // The whole circle's area is passed along with the radius, worked in double and narrowed to
  // float; for radius 2 it is about 3.1416 × 4 = 12.566.
  const float area = static_cast<float>(static_cast<double>(3.14159265f) * radius * radius);
  // A scale of (1, 1) and a rotation of 0, passed by address, so the circle is used at its read
  // size and unturned.
  const Vector2 scale{1.0f, 1.0f};
  const float rotation = 0.0f;
  return Push(
      state, GetCirclePortionOverLine(&scale, Vector2{}, Vector2{endX, endY}, Vector2{x, y}, radius,
                                      area, &rotation, Vector2{startX, startY}, side));
}

// Every row is kNoFailure: none of these bodies returns kScriptFailure, so a bad argument still
// yields a result.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppComposeIntegers", ComposeIntegers, ScriptFamilyE::kNoFailure, "a unsigned, b unsigned",
     "zero number", "Always answers 0; the two arguments are read and not used."},
    {"CppGetCirclePortionOverLine", CirclePortionOverLine, ScriptFamilyE::kNoFailure,
     "x number, y number, radius number, startX number, startY number, endX number, "
     "endY number, side integer",
     "area number",
     "Answers the area, in square world units, of the part of the circle at (x, y) of `radius` "
     "that lies on one side of the line from (startX, startY) to (endX, endY): `side` 1 the part "
     "right of the line's direction, -1 the part left of it."},
    {"CppHashIntegerToColor", HashToColor, ScriptFamilyE::kNoFailure, "n unsigned",
     "r number, g number, b number",
     "Answers a colour (r, g, b, each 0 to 1) made from the integer `n`, the same for the same n: "
     "for telling ids apart on screen."},
};

}  // namespace

// No wrappers follow; the routine name is how the build order finds this library.
const ScriptLibraryC kNumericLibrary = {
    "numeric",
    "RegisterNumericLibrary",
    kFunctions,
    {},
    "Small numeric helpers: the area of a circle cut by a line, a colour from an integer."};
