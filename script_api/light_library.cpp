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

constexpr auto kCreateLight = [](ObjectC& object, AreaC& area) {
  return object.CreateLight(*area.GetLightSpace());
};

// Three numbers come first and are thrown away: the identity lies below them.
int CreateLightZorvel(lua_State* state, const char* label) {
  float unused[3] = {};
  ReadArgs(state, label, unused[0], unused[1], unused[2]);
  return CreateComponentBody<kCreateLight>(state, label);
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
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kSilentAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetLightDebugDraw", ComponentAction<kLightKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", ""},
    {"CppGetLightDebugDraw", ComponentGetter<kLightKind, kGetDebugDraw>, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY, "flag boolean"},
    {"CppSetLightQuadPosition",
     ComponentNoRet<kLightKind, kSetQuadPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "", kNoRetLabel},
    {"CppSetLightQuadRotation", ComponentNoRet<kLightKind, kSetQuadRotation, float>,
     kAction, VP_SCRIPT_IDENTITY ", angle number", "", kNoRetLabel},
    {"CppSetLightQuadScale", ComponentNoRet<kLightKind, kSetQuadScale, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", width number, height number", "", kNoRetLabel},
    {"CppSetLightQuadAutoSync", ComponentNoRet<kLightKind, kSetQuadAutoSync, bool>,
     kAction, VP_SCRIPT_IDENTITY ", flag boolean", "", kNoRetLabel},
    {"CppCreateLightZorvel", CreateLightZorvel, kAction,
     VP_SCRIPT_IDENTITY ", unused1 number, unused2 number, unused3 number", ""},
    {"CppSetLightRange", ComponentAction<kLightKind, kSetRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", range number", ""},
    {"CppSetLightGroup", ComponentAction<kLightKind, kSetGroup, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", group unsigned", ""},
    {"CppSetLightPosition", ComponentActionDefaults<kLightKind, kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppSetLightColor", ComponentAction<kLightKind, kSetColor, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number", ""},
    {"CppSetLightVolumetricOpacity", ComponentAction<kLightKind, kSetVolumetricOpacity, float>,
     kAction, VP_SCRIPT_IDENTITY ", opacity number", ""},
    {"CppSetLightVolumetricRange", ComponentAction<kLightKind, kSetVolumetricRange, float>,
     kAction, VP_SCRIPT_IDENTITY ", range number", ""},
    {"CppSetShadowOpacity", ComponentAction<kLightKind, kSetShadowOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", "", "LuaSetSetShadowOpacity"},
    {"CppSetLightLogicalCasting", ComponentAction<kLightKind, kSetLogicalCasting, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", ""},
    {"CppSetLightDepthRange", ComponentAction<kLightKind, kSetDepthRange, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", first number, second number", ""},
    {"CppSetLightArcRange", ComponentAction<kLightKind, kSetArcRange, float>, kAction,
     VP_SCRIPT_IDENTITY ", arc number", ""},
    {"CppSetLightAngle", ComponentAction<kLightKind, kSetAngle, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetLightSourceRadius", ComponentAction<kLightKind, kSetSourceRadius, float>, kAction,
     VP_SCRIPT_IDENTITY ", radius number", ""},
    {"CppSetLightVolumeDepth", ComponentAction<kLightKind, kSetVolumeDepth, float>, kAction,
     VP_SCRIPT_IDENTITY ", depth number", ""},
    {"CppSetGotRaysEnabled", SetGodRaysEnabled, kNoFailure, "flag boolean", ""},
    {"CppSetGoochWarm", ComponentAction<kLightKind, kSetGoochWarm, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number", "", "LuaSetLightGoochWarm"},
    {"CppSetGoochCool", ComponentAction<kLightKind, kSetGoochCool, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number", "", "LuaSetLightGoochCool"},
    {"CppLightDisableShadowLayer", ComponentLayerAction<kLightKind, &LightC::DisableShadowLayer>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppLightEnableShadowLayer", ComponentLayerAction<kLightKind, &LightC::EnableShadowLayer>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppLightDisableStencilLayer", ComponentLayerAction<kLightKind, &LightC::DisableStencilLayer>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppLightEnableStencilLayer", ComponentLayerAction<kLightKind, &LightC::EnableStencilLayer>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppEnableDebugDrawLighting", EnableDebugDrawLighting, kNoFailure,
     "envIndex unsigned, flag boolean", ""},
};

}  // namespace

const ScriptLibraryC kLightLibrary = {"light", "RegisterLightLibrary", kFunctions};
