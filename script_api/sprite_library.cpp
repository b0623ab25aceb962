// Sprites for scripts: created on an object, placed, scaled, coloured, played through clips,
// bent through custom corners, joined and custom-shaded. Most functions are rows over the
// bodies of script_api/sprite_bodies.h on the object's sprite slot; the fluid-emitter library
// runs the same bodies on the second slot.

#include <string>

#include "foundation/streams.h"
#include "script_api/component_creator.h"
#include "script_api/component_kinds.h"
#include "script_api/manifest.h"
#include "script_api/sprite_bodies.h"
#include "world/area.h"
#include "world/world.h"

namespace {

using namespace sprite_ops;

constexpr auto kSetTechniquePass = [](SpriteC& s, const std::string& technique, int pass) {
  ShaderPackC& pack = s.GetShaderPack();
  pack.technique = technique;
  pack.pass = pass;
};

constexpr auto kSetShaderScalar = [](SpriteC& s, const std::string& name, float value) {
  if (kChecked && !s.HasShaderPack()) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "adding shader param: " << name << " " << value << LineEnd;
  }
  s.GetShaderPack().parameters[name] = value;
};

// The object's sprite handle: a joint keeps the sprites' host ids, not a passing pointer.
HandleC<SpriteC> GetSpriteHandleSafe(lua_State* state, const char* label, ScriptAddressC& address) {
  const RefC<ObjectC> object = GetComponentObjectSafe(state, kSpriteKind.reports, label, address);
  if (object.IsNull()) return {};
  const HandleC<SpriteC>& sprite = object.Get()->*kSpriteKind.slot;
  if (!sprite.IsValid()) {
    ReportAddress(kSpriteKind.reports.lookup, kSpriteKind.reports.missing, label, address,
                          kSpriteKind.reports.missingQuotes);
    return {};
  }
  return sprite;
}

constexpr auto kCreateSprite = [](ObjectC& object, AreaC& area) {
  return object.CreateSprite(*area.GetSpriteSpace());
};

// Pins a corner of the first sprite to a point of the second, in the second's area.
int CreateJointSprite(lua_State* state, const char* label) {
  unsigned int corner = 0;
  Vector2 point;
  ReadArgs(state, label, corner, point.x, point.y);
  ScriptAddressC anchorAddress;
  ScriptAddressC pinnedAddress;
  const HandleC<SpriteC> anchor = GetSpriteHandleSafe(state, label, anchorAddress);
  const HandleC<SpriteC> pinned = GetSpriteHandleSafe(state, label, pinnedAddress);
  const int anchorEnv = anchorAddress.envIndex;
  const int pinnedEnv = pinnedAddress.envIndex;
  if (!anchor.IsValid() || !pinned.IsValid()) return kScriptFailure;
  if (corner > 3) {
    ReportError(VP_METHOD(label),
                " called LuaCreateJointSprite with out of range corner index: ", corner);
    return kScriptFailure;
  }
  // A joint finds its sprites by host id in one sprite space: a sprite of another area would
  // name a stranger there.
  if (anchorEnv != pinnedEnv) {
    ReportError(VP_METHOD(label), " cannot join sprites of two areas, envIndex: ", pinnedEnv,
                " and envIndex: ", anchorEnv);
    return kScriptFailure;
  }
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(anchorEnv));
  if (area.IsNull()) return kScriptFailure;
  const HandleC<SpriteJointC> joint =
      area->GetSpriteSpace()->CreateSpriteJoint(pinned, anchor, corner, point);
  return ActionResult(joint.IsValid());
}

int EnableDebugDrawSprite(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  bool on = false;
  ReadArgs(state, label, envIndex, on);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (!area.IsNull()) area->GetSpriteSpace()->debugDraw = on;
  return 0;
}

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSpriteSetCustomShaderTechniquePass",
     ComponentActionDefaults<kSpriteKind, kSetTechniquePass, std::string, int>, kAction,
     VP_SCRIPT_IDENTITY ", technique string, pass integer", ""},
    {"CppSpriteSetCustomShaderScalar",
     ComponentActionDefaults<kSpriteKind, kSetShaderScalar, std::string, float>, kAction,
     VP_SCRIPT_IDENTITY ", name string, value number", ""},
    {"CppSpriteSetUvOffset", ComponentNoRet<kSpriteKind, kSetUvOffset, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", u number, v number", "", "LuaFuncNoRet"},
    {"CppSpriteGetPointInLocalPixelSpace",
     SpriteClipPoint<kSpriteKind, kPointInLocalPixelSpace>, kGetter,
     VP_SCRIPT_IDENTITY ", x number, y number", "px number, py number"},
    {"CppSpriteGetPointInWorldSpace", SpriteClipPoint<kSpriteKind, kPointInWorldSpace>, kGetter,
     VP_SCRIPT_IDENTITY ", px number, py number", "x number, y number"},
    {"CppSetSpritePosition", ComponentAction<kSpriteKind, kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppSetSpriteRotation", ComponentAction<kSpriteKind, kSetRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetSpriteScale", ComponentAction<kSpriteKind, kSetScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", sx number, sy number", "", " LuaSetSpriteScale"},
    {"CppSetSpriteDepth", ComponentAction<kSpriteKind, kSetDepth, int>, kAction,
     VP_SCRIPT_IDENTITY ", depth integer", ""},
    {"CppSetSpriteOpacity", ComponentAction<kSpriteKind, kSetOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", ""},
    {"CppSetSpriteHorizontalFlip", ComponentAction<kSpriteKind, kSetHorizontalFlip, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flip boolean", ""},
    {"CppSetSpritePivotOffset", ComponentAction<kSpriteKind, kSetPivotOffset, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppPlaySprite", ComponentAction<kSpriteKind, kPlay>, kAction, VP_SCRIPT_IDENTITY, ""},
    {"CppPauseSprite", ComponentAction<kSpriteKind, kPause>, kAction, VP_SCRIPT_IDENTITY, ""},
    {"CppSetSpriteRes", ComponentAction<kSpriteKind, kSetRes, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppStopSprite", ComponentAction<kSpriteKind, kStop>, kAction, VP_SCRIPT_IDENTITY, ""},
    {"CppSetSpriteFps", ComponentAction<kSpriteKind, kSetFps, float>, kAction,
     VP_SCRIPT_IDENTITY ", fps number", ""},
    {"CppSetSpritePass", ComponentAction<kSpriteKind, kSetPass, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", pass unsigned", ""},
    {"CppSetSpriteVerticalFlip", ComponentAction<kSpriteKind, kSetVerticalFlip, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flip boolean", ""},
    {"CppSetAnimationProgressSprite", ComponentAction<kSpriteKind, kSetAnimationProgress, float>,
     kAction, VP_SCRIPT_IDENTITY ", progress number", ""},
    {"CppGetNumTimesAnimationPlayedSprite", ComponentGetter<kSpriteKind, kGetNumTimesPlayed>, kGetter,
     VP_SCRIPT_IDENTITY, "times number"},
    {"CppSetUnitResolutionSprite",
     ComponentAction<kSpriteKind, kSetUnitResolution, unsigned int, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", x unsigned, y unsigned", ""},
    {"CppSetZSprite", ComponentAction<kSpriteKind, kSetZ, float>, kAction, VP_SCRIPT_IDENTITY ", z number",
     ""},
    {"CppSetCustomCustomTangentSprite", ComponentAction<kSpriteKind, kSetCustomTangent, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppGetSecondsPlayedOfSpriteClip", ComponentGetter<kSpriteKind, kGetSecondsPlayed>,
     ScriptFamilyE::kGetterZero, VP_SCRIPT_IDENTITY, "seconds number", "LuaGetSecondsOfClipPlayed"},
    {"CppSetSpriteTonemap", ComponentAction<kSpriteKind, kSetTonemap, float, float, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", r number, g number, b number, a number", ""},
    {"CppGetClipImageDimensionsSprite", SpriteClipImageDimensions<kSpriteKind>, kGetter,
     VP_SCRIPT_IDENTITY, "width number, height number"},
    {"CppSetSpriteVelocity", ComponentAction<kSpriteKind, kSetVelocity, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", vx number, vy number", ""},
    {"CppSetSpriteDebugDraw", ComponentAction<kSpriteKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", ""},
    {"CppGetSpriteDebugDraw", ComponentGetter<kSpriteKind, kGetDebugDraw>, kGetter, VP_SCRIPT_IDENTITY,
     "flag boolean"},
    {"CppEnableDebugDrawSprite", EnableDebugDrawSprite, ScriptFamilyE::kSilentAction,
     "envIndex unsigned, flag boolean", ""},
    {"CppCreateSpriteZorvel", CreateComponentBody<kCreateSprite>, kAction, VP_SCRIPT_IDENTITY, ""},
    {"CppSetSpriteClip", SpriteSetClip<kSpriteSlot>, kAction, VP_SCRIPT_IDENTITY ", clip integer", ""},
    {"CppSetCustomCornersSprite", SpriteFourPoints<kSpriteKind, kSetCustomCorners>,
     ScriptFamilyE::kTrueOnFailure,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, "
               "x4 number, y4 number",
     ""},
    {"CppGetStandardCornersSprite", SpriteStandardCorners<kSpriteKind>,
     ScriptFamilyE::kTrueOnFailure, VP_SCRIPT_IDENTITY,
     "x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, x4 number, y4 number"},
    {"CppCreateJointSprite", CreateJointSprite, kAction,
     VP_SCRIPT_IDENTITY ", envIndex2 integer, actIndex2 integer, obIndex2 integer, corner unsigned, "
               "u number, v number",
     ""},
    {"CppSetCustomTexCoordsSprite", SpriteFourPoints<kSpriteKind, kSetCustomTexCoords>,
     ScriptFamilyE::kTrueOnFailure,
     VP_SCRIPT_IDENTITY ", u1 number, v1 number, u2 number, v2 number, u3 number, v3 number, "
               "u4 number, v4 number",
     ""},
    {"CppSpriteDisableStencilLayer", ComponentLayerAction<kSpriteKind, &SpriteC::DisableStencilLayer>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", ""},
    {"CppSpriteEnableStencilLayer", ComponentLayerAction<kSpriteKind, &SpriteC::EnableStencilLayer>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", ""},
};

}  // namespace

const ScriptLibraryC kSpriteLibrary = {"sprite", "BuildSpriteLibrary", kFunctions};
