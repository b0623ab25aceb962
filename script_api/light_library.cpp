// 2D lights for scripts: a light created on an object, placed, coloured, shaped into a cone,
// given its quad, shadow and volumetric settings and layers; plus the world's god-ray switch
// and an area's light debug drawing.

#include "script_api/light_bodies.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/world.h"

namespace {

using namespace light_ops;

bool CreateLight(AreaC& area, ObjectC& object) {
  return object.CreateLight(*area.GetLightSpace());
}

// Three numbers come first and are thrown away: the identity lies below them.
int CreateLightZorvel(lua_State* state, const char* label) {
  float unused[3] = {};
  ReadArgs(state, label, unused[0], unused[1], unused[2]);
  return ComponentCreation<CreateLight>(state, label);
}

// God rays are one switch of the whole world; any area may turn them.
int SetGodRaysEnabled(lua_State* state, const char* label) {
  bool on = false;
  ReadArgs(state, label, on);
  WorldC::Instance()->SetGodRaysEnabled(on);
  return 0;
}

int EnableDebugDrawLighting(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  bool on = false;
  ReadArgs(state, label, envIndex, on);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (!area.IsNull()) area->GetLightSpace()->SetDebugDraw(on);
  return 0;
}

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;

#define VP_LIGHT "envIndex integer, actIndex integer, obIndex integer"

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetLightDebugDraw", ComponentSetter<LightKind, kSetDebugDraw, bool>, kAction,
     VP_LIGHT ", flag boolean", ""},
    {"CppGetLightDebugDraw", ComponentGetter<LightKind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_LIGHT, "flag boolean"},
    {"CppSetLightQuadPosition",
     ComponentSetterStackChecked<LightKind, kSetQuadPosition, float, float>, kAction,
     VP_LIGHT ", x number, y number", "", "LuaFuncNoRet"},
    {"CppSetLightQuadRotation", ComponentSetterStackChecked<LightKind, kSetQuadRotation, float>,
     kAction, VP_LIGHT ", angle number", "", "LuaFuncNoRet"},
    {"CppSetLightQuadScale", ComponentSetterStackChecked<LightKind, kSetQuadScale, float, float>,
     kAction, VP_LIGHT ", width number, height number", "", "LuaFuncNoRet"},
    {"CppSetLightQuadAutoSync", ComponentSetterStackChecked<LightKind, kSetQuadAutoSync, bool>,
     kAction, VP_LIGHT ", flag boolean", "", "LuaFuncNoRet"},
    {"CppCreateLightZorvel", CreateLightZorvel, kAction,
     VP_LIGHT ", unused1 number, unused2 number, unused3 number", ""},
    {"CppSetLightRange", ComponentSetter<LightKind, kSetRange, float>, kAction,
     VP_LIGHT ", range number", ""},
    {"CppSetLightGroup", ComponentSetter<LightKind, kSetGroup, unsigned int>, kAction,
     VP_LIGHT ", group unsigned", ""},
    {"CppSetLightPosition", ComponentSetterOnValid<LightKind, kSetPosition, float, float>,
     kAction, VP_LIGHT ", x number, y number", "", nullptr, true},
    {"CppSetLightColor", ComponentSetter<LightKind, kSetColor, float, float, float>, kAction,
     VP_LIGHT ", r number, g number, b number", ""},
    {"CppSetLightVolumetricOpacity", ComponentSetter<LightKind, kSetVolumetricOpacity, float>,
     kAction, VP_LIGHT ", opacity number", ""},
    {"CppSetLightVolumetricRange", ComponentSetter<LightKind, kSetVolumetricRange, float>,
     kAction, VP_LIGHT ", range number", ""},
    {"CppSetShadowOpacity", ComponentSetter<LightKind, kSetShadowOpacity, float>, kAction,
     VP_LIGHT ", opacity number", "", "LuaSetSetShadowOpacity"},
    {"CppSetLightLogicalCasting", ComponentSetter<LightKind, kSetLogicalCasting, bool>, kAction,
     VP_LIGHT ", flag boolean", ""},
    {"CppSetLightDepthRange", ComponentSetter<LightKind, kSetDepthRange, float, float>, kAction,
     VP_LIGHT ", first number, second number", ""},
    {"CppSetLightArcRange", ComponentSetter<LightKind, kSetArcRange, float>, kAction,
     VP_LIGHT ", arc number", ""},
    {"CppSetLightAngle", ComponentSetter<LightKind, kSetAngle, float>, kAction,
     VP_LIGHT ", angle number", ""},
    {"CppSetLightSourceRadius", ComponentSetter<LightKind, kSetSourceRadius, float>, kAction,
     VP_LIGHT ", radius number", ""},
    {"CppSetLightVolumeDepth", ComponentSetter<LightKind, kSetVolumeDepth, float>, kAction,
     VP_LIGHT ", depth number", ""},
    {"CppSetGotRaysEnabled", SetGodRaysEnabled, kNoFailure, "flag boolean", "", nullptr, true},
    {"CppSetGoochWarm", ComponentSetter<LightKind, kSetGoochWarm, float, float, float>, kAction,
     VP_LIGHT ", r number, g number, b number", "", "LuaSetLightGoochWarm"},
    {"CppSetGoochCool", ComponentSetter<LightKind, kSetGoochCool, float, float, float>, kAction,
     VP_LIGHT ", r number, g number, b number", "", "LuaSetLightGoochCool"},
    {"CppLightDisableShadowLayer", ComponentLayerSetter<LightKind, &LightC::DisableShadowLayer>,
     kAction, VP_LIGHT ", layer unsigned", ""},
    {"CppLightEnableShadowLayer", ComponentLayerSetter<LightKind, &LightC::EnableShadowLayer>,
     kAction, VP_LIGHT ", layer unsigned", ""},
    {"CppLightDisableStencilLayer", ComponentLayerSetter<LightKind, &LightC::DisableStencilLayer>,
     kAction, VP_LIGHT ", layer unsigned", ""},
    {"CppLightEnableStencilLayer", ComponentLayerSetter<LightKind, &LightC::EnableStencilLayer>,
     kAction, VP_LIGHT ", layer unsigned", ""},
    {"CppEnableDebugDrawLighting", EnableDebugDrawLighting, kNoFailure,
     "envIndex unsigned, flag boolean", "", nullptr, true},
};

#undef VP_LIGHT

}  // namespace

const ScriptLibraryC kLightLibrary = {"light", "RegisterLightLibrary", kFunctions};
