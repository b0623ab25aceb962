// 2D lights for scripts: a light created on an object, placed, coloured, shaped into a cone,
// given its quad, shadow and volumetric settings and layers; plus the world's god-ray switch
// and an area's light debug drawing.

#include "script_api/component_creator.h"
#include "script_api/light_bodies.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/world.h"

namespace {

using namespace light_ops;

// The creator that CreateComponentBody calls with the target object and its area; the light is
// made in that area's light space, so it belongs to that area's lighting.
constexpr auto kCreateLight = [](ObjectC& object, AreaC& area) {
  return object.CreateLight(*area.GetLightSpace());
};

// Three numbers come first and are thrown away: the identity lies below them.
int CreateLightZorvel(lua_State* state, const char* label) {
  // Zero-initialised; the values are never read after ReadArgs.
  float unused[3] = {};
  ReadArgs(state, label, unused[0], unused[1], unused[2]);
  // CreateComponentBody reads the identity itself and creates the light through kCreateLight. Its
  // result is this function's result, so a negative one makes CallScriptFunction push the row's
  // failure result.
  return CreateComponentBody<kCreateLight>(state, label);
}

// God rays are one switch of the whole world; any area may turn them.
int SetGodRaysEnabled(lua_State* state, const char* label) {
  bool on = false;
  ReadArgs(state, label, on);
  // No area is read: the call goes straight to the world, which holds the one switch for all
  // areas.
  WorldC::Instance()->SetGodRaysEnabled(on);
  // Zero results, and being non-negative, the return never leads CallScriptFunction to a failure
  // result.
  return 0;
}

// Unlike the component rows, this takes an area index rather than an object identity and looks the
// area up itself through the world.
int EnableDebugDrawLighting(lua_State* state, const char* label) {
  // Read in script order: the area index first, then the flag.
  unsigned int envIndex = 0;
  bool on = false;
  ReadArgs(state, label, envIndex, on);
  // An index naming no area gives a null reference; nothing then changes, and the call still
  // returns 0, so no failure result is pushed.
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  // The flag goes to the area's light space as a whole rather than to one light.
  if (!area.IsNull()) area->GetLightSpace()->SetDebugDraw(on);
  return 0;
}

// kNoFailure marks the two rows whose bodies return 0 on every path, so their family's failure
// result is never asked for.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kSilentAction;

// Each row gives the Lua name, the body, its family, the argument and result lists, and the
// summary; an optional last entry overrides the report label. Without it, ScriptFunctions derives
// the label from the name, so CppSetLightRange reports as LuaSetLightRange. The argument lists are
// written in the "name type" form, joined by ", ", that IsScriptArgumentText accepts. The
// templates bind kLightKind to the object's light and take each operation from light_ops.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetLightDebugDraw", ComponentAction<kLightKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "",
     "Turns the light's debug drawing (its position and range circle) on or off."},
    {"CppGetLightDebugDraw", ComponentGetter<kLightKind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY, "flag boolean", "Answers whether the light is debug-drawn."},
    {"CppSetLightQuadPosition", ComponentNoRet<kLightKind, kSetQuadPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Centres the light's drawing quad at (x, y) world units; only with quad auto-sync off "
     "(otherwise it warns and the next update overwrites it).",
     kNoRetLabel},
    {"CppSetLightQuadRotation", ComponentNoRet<kLightKind, kSetQuadRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the light's drawing quad to `angle` radians; only with quad auto-sync off.",
     kNoRetLabel},
    {"CppSetLightQuadScale", ComponentNoRet<kLightKind, kSetQuadScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", width number, height number", "",
     "Sets the light's drawing quad to `width` by `height` world units; only with quad auto-sync "
     "off.",
     kNoRetLabel},
    {"CppSetLightQuadAutoSync", ComponentNoRet<kLightKind, kSetQuadAutoSync, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "",
     "When true (the default), the quad the light is drawn in follows the light's position, range "
     "and cone every frame; turn it off to set the quad by hand.",
     kNoRetLabel},
    {"CppCreateLightZorvel", CreateLightZorvel, kAction,
     VP_SCRIPT_IDENTITY ", unused1 number, unused2 number, unused3 number", "",
     "Creates the object's light: a point light of range 10 with no colour, so nothing shows "
     "until `CppSetLightColor`; the three numbers are read and not used."},
    {"CppSetLightRange", ComponentAction<kLightKind, kSetRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", range number", "",
     "Sets the light's reach in world units (10 at creation); a light of range 0 lights nothing."},
    {"CppSetLightGroup", ComponentAction<kLightKind, kSetGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", "",
     "Puts the light in group `group`: light objects of the same non-zero group cast it no "
     "shadow."},
    {"CppSetLightPosition", ComponentActionDefaults<kLightKind, kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the light at (x, y) world units; a sync of the object overwrites it."},
    {"CppSetLightColor", ComponentAction<kLightKind, kSetColor, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number", "",
     "Sets the light's colour (r, g, b, each 0 to 1 or above for brighter); a light with no "
     "colour is inactive."},
    {"CppSetLightVolumetricOpacity", ComponentAction<kLightKind, kSetVolumetricOpacity, float>,
     kAction, VP_SCRIPT_IDENTITY ", opacity number", "",
     "Sets the opacity of the light's god rays, 0 (none, the default) to 1."},
    {"CppSetLightVolumetricRange", ComponentAction<kLightKind, kSetVolumetricRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", range number", "",
     "Sets the radius of the light's god-ray volume in world units (1 at creation)."},
    {"CppSetShadowOpacity", ComponentAction<kLightKind, kSetShadowOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", "",
     "Sets how dark the shadows this light casts are, 0 (the default) to 1.",
     "LuaSetSetShadowOpacity"},
    {"CppSetLightLogicalCasting", ComponentAction<kLightKind, kSetLogicalCasting, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "",
     "When true (the default), the light gathers occluders, casts shadows and lights light "
     "objects; when false it only draws."},
    {"CppSetLightDepthRange", ComponentAction<kLightKind, kSetDepthRange, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", first number, second number", "",
     "Sets the range of sprite depths, lower then upper (on the sprites' -100 to 100 scale), that "
     "the light's lighting pass reaches."},
    {"CppSetLightArcRange", ComponentAction<kLightKind, kSetArcRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", arc number", "",
     "Makes the light a cone of half-angle `arc` radians (pi, a full circle, at creation; values "
     "above pi are stored as pi)."},
    {"CppSetLightAngle", ComponentAction<kLightKind, kSetAngle, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", "",
     "Points the cone's axis at `angle` radians, counter-clockwise from +x."},
    {"CppSetLightSourceRadius", ComponentAction<kLightKind, kSetSourceRadius, float>, kAction,
     VP_SCRIPT_IDENTITY ", radius number", "",
     "Stores the light's source radius (0 at creation); shadow building does not use it yet."},
    {"CppSetLightVolumeDepth", ComponentAction<kLightKind, kSetVolumeDepth, float>, kAction,
     VP_SCRIPT_IDENTITY ", depth number", "", "Sets the depth of the light's god-ray volume."},
    {"CppSetGotRaysEnabled", SetGodRaysEnabled, kNoFailure, "flag boolean", "",
     "Turns the god-ray pass on or off for every area."},
    {"CppSetGoochWarm", ComponentAction<kLightKind, kSetGoochWarm, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number", "",
     "Sets the warm colour (r, g, b, 0 to 1) of the light's Gooch shading of normal-mapped "
     "sprites.",
     "LuaSetLightGoochWarm"},
    {"CppSetGoochCool", ComponentAction<kLightKind, kSetGoochCool, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number", "",
     "Sets the cool colour (r, g, b, 0 to 1) of the light's Gooch shading.",
     "LuaSetLightGoochCool"},
    {"CppLightDisableShadowLayer",
     ComponentLayerAction<kLightKind, &LightC::DisableShadowLayer, kShadowLayers>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Takes shadow layer `layer` (0 to 31) from the light: light objects only on that layer no "
     "longer shadow it."},
    {"CppLightEnableShadowLayer",
     ComponentLayerAction<kLightKind, &LightC::EnableShadowLayer, kShadowLayers>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Gives the light shadow layer `layer` (0 to 31; all 32 at creation)."},
    {"CppLightDisableStencilLayer",
     ComponentLayerAction<kLightKind, &LightC::DisableStencilLayer, kStencilLayers>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Takes the light off stencil layer `layer` (0 to 7); stored, read by no pass yet."},
    {"CppLightEnableStencilLayer",
     ComponentLayerAction<kLightKind, &LightC::EnableStencilLayer, kStencilLayers>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Puts the light on stencil layer `layer` (0 to 7); stored, read by no pass yet."},
    {"CppEnableDebugDrawLighting", EnableDebugDrawLighting, kNoFailure,
     "envIndex unsigned, flag boolean", "",
     "Turns the debug drawing of every light of area `envIndex` on or off."},
};

}  // namespace

// Holds the display name, the routine name (also the name of this library's step in the area build
// order), the rows, no Lua wrappers, and the text placed under its heading in the reference. The
// step pointing here is fifth in the build order, right after the light-object library.
// ScriptFunctions builds each row's entry from this table, and RegisterScriptLibrary finds those
// entries by row address.
const ScriptLibraryC kLightLibrary = {
    "light",
    "RegisterLightLibrary",
    kFunctions,
    {},
    "Lights are the 2D point and cone lights of an area: a light is created on an object with "
    "`CppCreateLightZorvel`, has no colour until `CppSetLightColor`, reaches `range` world units "
    "(10 at creation) and casts shadows from the light objects it shares a shadow layer with. The "
    "sprites it lights show their normal maps; god rays come from its volumetric settings."};
