// Fluid emitters for scripts: the object's second sprite, kept in the particle space's own
// sprite space. Every operation but creation is a sprite body of script_api/sprite_bodies.h run
// on the fluid-emitter kind; the area's particle debug switch is registered on its own, earlier
// in the build order.

#include "scene/particle_space.h"
#include "script_api/component_creator.h"
#include "script_api/component_kinds.h"
#include "script_api/manifest.h"
#include "script_api/sprite_bodies.h"
#include "world/area.h"
#include "world/world.h"

namespace {

using namespace sprite_ops;

constexpr auto kCreateEmitter = [](ObjectC& object, AreaC& area) {
  return object.CreateFluidEmitter(*area.GetParticleSpace());
};

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetFluidEmitPosition", ComponentAction<kFluidEmitterKind, kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppSetFluidEmitRotation", ComponentAction<kFluidEmitterKind, kSetRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", ""},
    {"CppSetFluidEmitScale", ComponentAction<kFluidEmitterKind, kSetScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", sx number, sy number", ""},
    {"CppSetFluidEmitDepth", ComponentAction<kFluidEmitterKind, kSetDepth, int>, kAction,
     VP_SCRIPT_IDENTITY ", depth integer", ""},
    {"CppSetFluidEmitOpacity", ComponentAction<kFluidEmitterKind, kSetOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", ""},
    {"CppSetFluidEmitHorizontalFlip",
     ComponentAction<kFluidEmitterKind, kSetHorizontalFlip, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flip boolean", ""},
    {"CppSetFluidEmitPivotOffset",
     ComponentAction<kFluidEmitterKind, kSetPivotOffset, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppPlayFluidEmit", ComponentAction<kFluidEmitterKind, kPlay>, kAction, VP_SCRIPT_IDENTITY,
     ""},
    {"CppPauseFluidEmit", ComponentAction<kFluidEmitterKind, kPause>, kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetFluidEmitRes", ComponentAction<kFluidEmitterKind, kSetRes, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppStopFluidEmit", ComponentAction<kFluidEmitterKind, kStop>, kAction, VP_SCRIPT_IDENTITY,
     ""},
    {"CppSetFluidEmitFps", ComponentAction<kFluidEmitterKind, kSetFps, float>, kAction,
     VP_SCRIPT_IDENTITY ", fps number", ""},
    {"CppSetFluidEmitPass", ComponentAction<kFluidEmitterKind, kSetPass, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", pass unsigned", ""},
    {"CppSetFluidEmitVerticalFlip", ComponentAction<kFluidEmitterKind, kSetVerticalFlip, bool>,
     kAction, VP_SCRIPT_IDENTITY ", flip boolean", ""},
    {"CppSetAnimationProgressFluidEmit",
     ComponentAction<kFluidEmitterKind, kSetAnimationProgress, float>, kAction,
     VP_SCRIPT_IDENTITY ", progress number", ""},
    {"CppGetNumTimesAnimationPlayedFluidEmit",
     ComponentGetter<kFluidEmitterKind, kGetNumTimesPlayed>, kGetter, VP_SCRIPT_IDENTITY,
     "times number"},
    {"CppSetUnitResolutionFluidEmit",
     ComponentAction<kFluidEmitterKind, kSetUnitResolution, unsigned int, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", x unsigned, y unsigned", ""},
    {"CppSetZFluidEmit", ComponentAction<kFluidEmitterKind, kSetZ, float>, kAction,
     VP_SCRIPT_IDENTITY ", z number", ""},
    {"CppSetCustomCustomTangentFluidEmit",
     ComponentAction<kFluidEmitterKind, kSetCustomTangent, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", ""},
    {"CppGetSecondsPlayedOfFluidEmitClip", ComponentGetter<kFluidEmitterKind, kGetSecondsPlayed>,
     ScriptFamilyE::kGetterZero, VP_SCRIPT_IDENTITY, "seconds number",
     "LuaGetSecondsOfClipPlayed"},
    {"CppSetFluidEmitTonemap",
     ComponentAction<kFluidEmitterKind, kSetTonemap, float, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number, a number", ""},
    {"CppGetClipImageDimensionsFluidEmit", SpriteClipImageDimensions<kFluidEmitterKind>,
     kGetter, VP_SCRIPT_IDENTITY, "width number, height number"},
    {"CppSetFluidEmitVelocity", ComponentAction<kFluidEmitterKind, kSetVelocity, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", vx number, vy number", ""},
    {"CppCreateFluidEmitZorvel", CreateComponentBody<kCreateEmitter>, kAction,
     VP_SCRIPT_IDENTITY, ""},
    {"CppSetFluidEmitClip", SpriteSetClip<kFluidEmitterSlot>, kAction,
     VP_SCRIPT_IDENTITY ", clip integer", ""},
};

// Answers the number 0 after the world's report when the index names no area; an unreadable
// flag switches nothing.
int SetEnableParticleDebugDraw(lua_State* state, const char* label) {
  int envIndex = 0;
  bool on = false;
  const bool read = ReadArgs(state, label, envIndex, on);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  if (area.IsNull() || !read) return kScriptFailure;
  area->GetParticleSpace()->SetDebugDraw(on);
  return 0;
}

constexpr ScriptFunctionRowC kDebugFunctions[] = {
    {"CppSetEnableParticleDebugDraw", SetEnableParticleDebugDraw, kAction,
     "envIndex integer, flag boolean", ""},
};

}  // namespace

const ScriptLibraryC kFluidEmitterLibrary = {"fluid emitter", "RegisterFluidEmitterLibrary",
                                             kFunctions};
const ScriptLibraryC kParticleDebugLibrary = {"particle debug draw",
                                              "CppSetEnableParticleDebugDraw", kDebugFunctions};
