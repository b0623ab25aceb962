// Parabolic arcs held by scripts as userdata values. A curve is plain data inside its userdata:
// the collector frees it, and "CppKillCurve" only checks its argument.

#include <new>
#include <utility>

#include "foundation/curve.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"

constexpr ScriptUserDataKindC kCurveUserData =
    MakeScriptUserDataKind<Curve>("CurveMt", "ERROR: failed to get user curve in: ");

namespace {

int CreateCurve(lua_State* state, const char* label) {
  Vector2 a, b, c;
  float duration = 0.0f;
  ReadArgs(state, label, a, b, c, duration);
  // Made before its userdata, so the curve's reports come before the metatable's first-use line.
  const Curve curve(duration, a, b, c);
  new (NewScriptUserData(state, kCurveUserData)) Curve(curve);
  return 1;
}

constexpr UserDataLookupC<Curve, kCurveUserData> kCurveKind{};

// y comes from the x that the script receives, not from the unrounded one.
constexpr auto kPositionAtTime = [](const Curve& curve, float t) {
  const float x = static_cast<float>(curve.speed * t + curve.startX);
  const double xd = x;
  return std::pair{x, static_cast<float>(curve.A * xd * xd + curve.B * xd + curve.C)};
};

// The curve is plain data: there is nothing to release before the collector frees it.
constexpr auto kKeep = [](const Curve&) {};

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateCurve", CreateCurve, ScriptFamilyE::kNoFailure,
     "ax number, ay number, bx number, by number, cx number, cy number, duration number",
     "curve CurveMt",
     "Makes the parabola through the points a, b and c, run from a.x to c.x in `duration` "
     "seconds; answers a curve handle (`CurveMt`)."},
    {"CppGetCurvePosAtTime", ComponentGetterDefaults<kCurveKind, kPositionAtTime, float>,
     ScriptFamilyE::kGetterZero, "curve CurveMt, t number", "x number, y number",
     "Answers the curve's point at time `t` seconds from its start.", "LuaGetCurvePositionAtTime"},
    {"CppKillCurve", ComponentAction<kCurveKind, kKeep>, ScriptFamilyE::kAction, "curve CurveMt",
     "",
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
