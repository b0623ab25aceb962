// Sprites for scripts: created on an object, placed, scaled, coloured, played through clips,
// bent through custom corners, joined and custom-shaded. Most functions are rows over the
// bodies of script_api/sprite_bodies.h on the object's sprite slot; the fluid-emitter library
// runs the same bodies on the second slot.

#include <string>

#include "foundation/streams.h"
#include "script_api/manifest.h"
#include "script_api/sprite_bodies.h"
#include "world/area.h"
#include "world/world.h"

namespace {

using Sprite = SpriteSlotKind<kSpriteSlot>;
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

bool CreateSprite(AreaC& area, ObjectC& object) {
  return object.CreateSprite(*area.GetSpriteSpace());
}

// Pins a corner of the first sprite to a point of the second, in the second's area.
int CreateJointSprite(lua_State* state, const char* label) {
  unsigned int corner = 0;
  Vector2 point;
  ReadArgs(state, label, corner, point.x, point.y);
  int anchorEnv = 0;
  int pinnedEnv = 0;
  const HandleC<SpriteC> anchor = GetSpriteSlotSafe(state, kSpriteSlot, label, &anchorEnv);
  const HandleC<SpriteC> pinned = GetSpriteSlotSafe(state, kSpriteSlot, label, &pinnedEnv);
  if (!anchor.IsValid() || !pinned.IsValid()) return PushFailureZero(state);
  if (corner > 3) {
    ReportError(VP_METHOD(label),
                " called LuaCreateJointSprite with out of range corner index: ", corner);
    return PushFailureZero(state);
  }
  // A joint finds its sprites by host id in one sprite space: a sprite of another area would
  // name a stranger there.
  if (anchorEnv != pinnedEnv) {
    ReportError(VP_METHOD(label), " cannot join sprites of two areas, envIndex: ", pinnedEnv,
                " and envIndex: ", anchorEnv);
    return PushFailureZero(state);
  }
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(anchorEnv));
  if (area.IsNull()) return PushFailureZero(state);
  const HandleC<SpriteJointC> joint =
      area->GetSpriteSpace()->CreateSpriteJoint(pinned, anchor, corner, point);
  return ActionResult(state, joint.IsValid());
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

#define VP_SPRITE "envIndex integer, actIndex integer, obIndex integer"

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSpriteSetCustomShaderTechniquePass",
     ComponentSetterOnValid<Sprite, kSetTechniquePass, std::string, int>, kAction,
     VP_SPRITE ", technique string, pass integer", "", nullptr, true},
    {"CppSpriteSetCustomShaderScalar",
     ComponentSetterOnValid<Sprite, kSetShaderScalar, std::string, float>, kAction,
     VP_SPRITE ", name string, value number", "", nullptr, true},
    {"CppSpriteSetUvOffset", ComponentSetterStackChecked<Sprite, kSetUvOffset, float, float>,
     kAction, VP_SPRITE ", u number, v number", "", "LuaFuncNoRet"},
    {"CppSpriteGetPointInLocalPixelSpace",
     SpriteClipPoint<kSpriteSlot, kPointInLocalPixelSpace>, kGetter,
     VP_SPRITE ", x number, y number", "px number, py number", nullptr, true},
    {"CppSpriteGetPointInWorldSpace", SpriteClipPoint<kSpriteSlot, kPointInWorldSpace>, kGetter,
     VP_SPRITE ", px number, py number", "x number, y number", nullptr, true},
    {"CppSetSpritePosition", ComponentSetter<Sprite, kSetPosition, float, float>, kAction,
     VP_SPRITE ", x number, y number", ""},
    {"CppSetSpriteRotation", ComponentSetter<Sprite, kSetRotation, float>, kAction,
     VP_SPRITE ", angle number", ""},
    {"CppSetSpriteScale", ComponentSetter<Sprite, kSetScale, float, float>, kAction,
     VP_SPRITE ", sx number, sy number", "", " LuaSetSpriteScale"},
    {"CppSetSpriteDepth", ComponentSetter<Sprite, kSetDepth, int>, kAction,
     VP_SPRITE ", depth integer", ""},
    {"CppSetSpriteOpacity", ComponentSetter<Sprite, kSetOpacity, float>, kAction,
     VP_SPRITE ", opacity number", ""},
    {"CppSetSpriteHorizontalFlip", ComponentSetter<Sprite, kSetHorizontalFlip, bool>, kAction,
     VP_SPRITE ", flip boolean", ""},
    {"CppSetSpritePivotOffset", ComponentSetter<Sprite, kSetPivotOffset, float, float>, kAction,
     VP_SPRITE ", x number, y number", ""},
    {"CppPlaySprite", ComponentSetter<Sprite, kPlay>, kAction, VP_SPRITE, ""},
    {"CppPauseSprite", ComponentSetter<Sprite, kPause>, kAction, VP_SPRITE, ""},
    {"CppSetSpriteRes", ComponentSetter<Sprite, kSetRes, float, float>, kAction,
     VP_SPRITE ", x number, y number", ""},
    {"CppStopSprite", ComponentSetter<Sprite, kStop>, kAction, VP_SPRITE, ""},
    {"CppSetSpriteFps", ComponentSetter<Sprite, kSetFps, float>, kAction,
     VP_SPRITE ", fps number", ""},
    {"CppSetSpritePass", ComponentSetter<Sprite, kSetPass, unsigned int>, kAction,
     VP_SPRITE ", pass unsigned", ""},
    {"CppSetSpriteVerticalFlip", ComponentSetter<Sprite, kSetVerticalFlip, bool>, kAction,
     VP_SPRITE ", flip boolean", ""},
    {"CppSetAnimationProgressSprite", ComponentSetter<Sprite, kSetAnimationProgress, float>,
     kAction, VP_SPRITE ", progress number", ""},
    {"CppGetNumTimesAnimationPlayedSprite", ComponentGetter<Sprite, kGetNumTimesPlayed>, kGetter,
     VP_SPRITE, "times number"},
    {"CppSetUnitResolutionSprite",
     ComponentSetter<Sprite, kSetUnitResolution, unsigned int, unsigned int>, kAction,
     VP_SPRITE ", x unsigned, y unsigned", ""},
    {"CppSetZSprite", ComponentSetter<Sprite, kSetZ, float>, kAction, VP_SPRITE ", z number",
     ""},
    {"CppSetCustomCustomTangentSprite", ComponentSetter<Sprite, kSetCustomTangent, float, float>,
     kAction, VP_SPRITE ", x number, y number", ""},
    {"CppGetSecondsPlayedOfSpriteClip", SpriteSecondsPlayed<kSpriteSlot>,
     ScriptFamilyE::kGetterZero, VP_SPRITE, "seconds number", "LuaGetSecondsOfClipPlayed"},
    {"CppSetSpriteTonemap", ComponentSetter<Sprite, kSetTonemap, float, float, float, float>,
     kAction, VP_SPRITE ", r number, g number, b number, a number", ""},
    {"CppGetClipImageDimensionsSprite", SpriteClipImageDimensions<kSpriteSlot>, kGetter,
     VP_SPRITE, "width number, height number"},
    {"CppSetSpriteVelocity", ComponentSetter<Sprite, kSetVelocity, float, float>, kAction,
     VP_SPRITE ", vx number, vy number", ""},
    {"CppSetSpriteDebugDraw", ComponentSetter<Sprite, kSetDebugDraw, bool>, kAction,
     VP_SPRITE ", flag boolean", ""},
    {"CppGetSpriteDebugDraw", ComponentGetter<Sprite, kGetDebugDraw>, kGetter, VP_SPRITE,
     "flag boolean"},
    {"CppEnableDebugDrawSprite", EnableDebugDrawSprite, ScriptFamilyE::kNoFailure,
     "envIndex unsigned, flag boolean", "", nullptr, true},
    {"CppCreateSpriteZorvel", ComponentCreation<CreateSprite>, kAction, VP_SPRITE, ""},
    {"CppSetSpriteClip", SpriteSetClip<kSpriteSlot>, kAction, VP_SPRITE ", clip integer", ""},
    {"CppSetCustomCornersSprite", SpriteFourPoints<kSpriteSlot, kSetCustomCorners>,
     ScriptFamilyE::kTrueOnFailure,
     VP_SPRITE ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, "
               "x4 number, y4 number",
     "", nullptr, true},
    {"CppGetStandardCornersSprite", SpriteStandardCorners<kSpriteSlot>,
     ScriptFamilyE::kTrueOnFailure, VP_SPRITE,
     "x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, x4 number, y4 number"},
    {"CppCreateJointSprite", CreateJointSprite, kAction,
     VP_SPRITE ", envIndex2 integer, actIndex2 integer, obIndex2 integer, corner unsigned, "
               "u number, v number",
     "", nullptr, true},
    {"CppSetCustomTexCoordsSprite", SpriteFourPoints<kSpriteSlot, kSetCustomTexCoords>,
     ScriptFamilyE::kTrueOnFailure,
     VP_SPRITE ", u1 number, v1 number, u2 number, v2 number, u3 number, v3 number, "
               "u4 number, v4 number",
     "", nullptr, true},
    {"CppSpriteDisableStencilLayer", ComponentLayerSetter<Sprite, &SpriteC::DisableStencilLayer>,
     kAction, VP_SPRITE ", layer unsigned", ""},
    {"CppSpriteEnableStencilLayer", ComponentLayerSetter<Sprite, &SpriteC::EnableStencilLayer>,
     kAction, VP_SPRITE ", layer unsigned", ""},
};

#undef VP_SPRITE

}  // namespace

const ScriptLibraryC kSpriteLibrary = {"sprite", "BuildSpriteLibrary", kFunctions};
