// Parabolic arcs held by scripts as userdata values. A curve is plain data inside its userdata:
// the collector frees it, and "CppKillCurve" only checks its argument.

#include <new>

#include "foundation/curve.h"
#include "script_api/manifest.h"

constexpr ScriptUserDataKindC kCurveUserData =
    MakeScriptUserDataKind<Curve>("CurveMt", "ERROR: failed to get user curve in: ");

namespace {

int CreateCurve(lua_State* state, const char* label) {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f, cx = 0.0f, cy = 0.0f, duration = 0.0f;
  ScriptPop(state, duration, label);
  ReadPair(state, label, cx, cy);
  ReadPair(state, label, bx, by);
  ReadPair(state, label, ax, ay);
  const Curve curve(duration, Vector2{ax, ay}, Vector2{bx, by}, Vector2{cx, cy});
  new (NewScriptUserData(state, kCurveUserData)) Curve(curve);
  return 1;
}

int GetCurvePosAtTime(lua_State* state, const char* label) {
  float t = 0.0f;
  ReadArgs(state, label, t);
  const Curve* curve = PopScriptUserData<Curve>(state, kCurveUserData, label);
  if (curve == nullptr) return kScriptFailure;
  // y comes from the x that the script receives, not from the unrounded one.
  const float x = static_cast<float>(curve->speed * t + curve->startX);
  const double xd = x;
  return Push(state, x, static_cast<float>(curve->A * xd * xd + curve->B * xd + curve->C));
}

int KillCurve(lua_State* state, const char* label) {
  return ActionResult(PopScriptUserData<Curve>(state, kCurveUserData, label) != nullptr);
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateCurve", CreateCurve, ScriptFamilyE::kNoFailure,
     "ax number, ay number, bx number, by number, cx number, cy number, duration number",
     "curve CurveMt",
     "Makes the parabola through the points a, b and c, run from a.x to c.x in `duration` "
     "seconds; answers a curve handle (`CurveMt`)."},
    {"CppGetCurvePosAtTime", GetCurvePosAtTime, ScriptFamilyE::kGetterZero,
     "curve CurveMt, t number", "x number, y number",
     "Answers the curve's point at time `t` seconds from its start.", "LuaGetCurvePositionAtTime"},
    {"CppKillCurve", KillCurve, ScriptFamilyE::kAction, "curve CurveMt", "",
     "Checks the curve handle and releases nothing; the curve goes with its userdata when Lua "
     "collects it."},
};

}  // namespace

const ScriptLibraryC kCurveLibrary = {
    "curve",
    "RegisterCurveLibrary",
    kFunctions,
    {},
    "Parabolic curves through three points, run in a given time: for jumps and throws. A curve is "
    "a userdata handle with the metatable `CurveMt`."};
