// Stateless numeric helpers for scripts. None has a failure result: a failed read is reported
// and the function computes with the value the local holds.

#include <array>

#include "foundation/analytic_circle.h"
#include "foundation/color_hash.h"
#include "script_api/manifest.h"

namespace {

int ComposeIntegers(lua_State* state, const char* label) {
  unsigned int a = 0;
  unsigned int b = 0;
  ReadArgs(state, label, a, b);
  return Push(state, 0);
}

int HashToColor(lua_State* state, const char* label) {
  unsigned int n = 0;
  ReadArgs(state, label, n);
  const std::array<double, 3> colour = HashIntegerToColor(n);
  return Push(state, colour[0], colour[1], colour[2]);
}

int CirclePortionOverLine(lua_State* state, const char* label) {
  float x = 0.0f, y = 0.0f, radius = 1.0f, startX = 0.0f, startY = 0.0f, endX = 0.0f,
        endY = 0.0f;
  int side = 1;
  ReadArgs(state, label, x, y, radius, startX, startY, endX, endY, side);
  const float area = static_cast<float>(static_cast<double>(3.14159265f) * radius * radius);
  const Vector2 scale{1.0f, 1.0f};
  const float rotation = 0.0f;
  return Push(state, GetCirclePortionOverLine(&scale, Vector2{}, Vector2{endX, endY},
                                              Vector2{x, y}, radius, area, &rotation,
                                              Vector2{startX, startY}, side));
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppComposeIntegers", ComposeIntegers, ScriptFamilyE::kNoFailure, "a unsigned, b unsigned",
     "zero number"},
    {"CppGetCirclePortionOverLine", CirclePortionOverLine, ScriptFamilyE::kNoFailure,
     "x number, y number, radius number, startX number, startY number, endX number, "
     "endY number, side integer",
     "area number"},
    {"CppHashIntegerToColor", HashToColor, ScriptFamilyE::kNoFailure, "n unsigned",
     "r number, g number, b number"},
};

}  // namespace

const ScriptLibraryC kNumericLibrary = {"numeric", "RegisterNumericLibrary", kFunctions};
