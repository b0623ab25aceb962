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

// CreateComponentBody runs this creation body. The emitter is made in the particle space of the
// area the object belongs to, not in the area's main sprite space, and CreateFluidEmitter's result
// is returned as the outcome of creation.
constexpr auto kCreateEmitter = [](ObjectC& object, AreaC& area) {
  return object.CreateFluidEmitter(*area.GetParticleSpace());
};

// This is the family of the setting rows and of creation.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
// This is the family of most getters; CppGetSecondsPlayedOfFluidEmitClip uses kGetterZero instead.
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

// Most rows pair a sprite_ops body with kFluidEmitterKind inside ComponentAction or
// ComponentGetter, so the same body as the sprite library reaches the object's second sprite
// instead of its first. The types after the body are the arguments that follow the script
// identity, in the order of the argument text. The clip-image getter uses
// SpriteClipImageDimensions on the same kind, and CppSetFluidEmitClip selects the emitter by
// kFluidEmitterSlot rather than by a kind. Only the seconds-played row carries a trailing label.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetFluidEmitPosition", ComponentAction<kFluidEmitterKind, kSetPosition, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "As `CppSetSpritePosition`, on the object's fluid emitter: places the emitter's pivot at (x, "
     "y) in world units; a sync of the object overwrites it."},
    {"CppSetFluidEmitRotation", ComponentAction<kFluidEmitterKind, kSetRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", "",
     "As `CppSetSpriteRotation`, on the object's fluid emitter: turns the emitter to `angle` "
     "radians, counter-clockwise, about its pivot."},
    {"CppSetFluidEmitScale", ComponentAction<kFluidEmitterKind, kSetScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", sx number, sy number", "",
     "As `CppSetSpriteScale`, on the object's fluid emitter: scales the emitter: its drawn size "
     "is the frame size in units (pixels / unit resolution) times (sx, sy)."},
    {"CppSetFluidEmitDepth", ComponentAction<kFluidEmitterKind, kSetDepth, int>, kAction,
     VP_SCRIPT_IDENTITY ", depth integer", "",
     "As `CppSetSpriteDepth`, on the object's fluid emitter: sets the emitter's depth, which "
     "orders sprites of one image and pass (larger first in passes 0 to 2); it does not order "
     "sprites of different images: use Z. Depths outside the camera's range (-100 to 100 by "
     "default) are drawn faded."},
    {"CppSetFluidEmitOpacity", ComponentAction<kFluidEmitterKind, kSetOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", "",
     "As `CppSetSpriteOpacity`, on the object's fluid emitter: sets the opacity, 0 (invisible) to "
     "1 (opaque); a value outside 0 to 1 is reported and the old one kept."},
    {"CppSetFluidEmitHorizontalFlip", ComponentAction<kFluidEmitterKind, kSetHorizontalFlip, bool>,
     kAction, VP_SCRIPT_IDENTITY ", flip boolean", "",
     "As `CppSetSpriteHorizontalFlip`, on the object's fluid emitter: mirrors the emitter left to "
     "right when true."},
    {"CppSetFluidEmitPivotOffset",
     ComponentAction<kFluidEmitterKind, kSetPivotOffset, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "As `CppSetSpritePivotOffset`, on the object's fluid emitter: shifts the emitter's picture "
     "from its frame's pivot by (x, y), in fractions of the frame, x to the right and y up."},
    {"CppPlayFluidEmit", ComponentAction<kFluidEmitterKind, kPlay>, kAction, VP_SCRIPT_IDENTITY, "",
     "As `CppPlaySprite`, on the object's fluid emitter: starts or resumes playing the emitter's "
     "clip."},
    {"CppPauseFluidEmit", ComponentAction<kFluidEmitterKind, kPause>, kAction, VP_SCRIPT_IDENTITY,
     "", "As `CppPauseSprite`, on the object's fluid emitter: pauses the clip where it is."},
    {"CppSetFluidEmitRes", ComponentAction<kFluidEmitterKind, kSetRes, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "As `CppSetSpriteRes`, on the object's fluid emitter: sets how many times the image repeats "
     "across the emitter along x and y (1, 1 by default)."},
    {"CppStopFluidEmit", ComponentAction<kFluidEmitterKind, kStop>, kAction, VP_SCRIPT_IDENTITY, "",
     "As `CppStopSprite`, on the object's fluid emitter: stops the clip and rewinds it to its "
     "start."},
    {"CppSetFluidEmitFps", ComponentAction<kFluidEmitterKind, kSetFps, float>, kAction,
     VP_SCRIPT_IDENTITY ", fps number", "",
     "As `CppSetSpriteFps`, on the object's fluid emitter: sets the playing rate in frames per "
     "second (30 by default: the clip plays at the speed it was made for)."},
    {"CppSetFluidEmitPass", ComponentAction<kFluidEmitterKind, kSetPass, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", pass unsigned", "",
     "As `CppSetSpritePass`, on the object's fluid emitter: sets the render pass key that sorts "
     "the emitter into its pass; within passes 0 to 2 larger depths draw first, within 3 and 4 "
     "smaller ones."},
    {"CppSetFluidEmitVerticalFlip", ComponentAction<kFluidEmitterKind, kSetVerticalFlip, bool>,
     kAction, VP_SCRIPT_IDENTITY ", flip boolean", "",
     "As `CppSetSpriteVerticalFlip`, on the object's fluid emitter: mirrors the emitter top to "
     "bottom when true."},
    {"CppSetAnimationProgressFluidEmit",
     ComponentAction<kFluidEmitterKind, kSetAnimationProgress, float>, kAction,
     VP_SCRIPT_IDENTITY ", progress number", "",
     "As `CppSetAnimationProgressSprite`, on the object's fluid emitter: jumps the clip to "
     "`progress` times its length (0 its start, 1 one whole play)."},
    {"CppGetNumTimesAnimationPlayedFluidEmit",
     ComponentGetter<kFluidEmitterKind, kGetNumTimesPlayed>, kGetter, VP_SCRIPT_IDENTITY,
     "times number",
     "As `CppGetNumTimesAnimationPlayedSprite`, on the object's fluid emitter: answers how many "
     "times the clip has played: seconds played divided by the clip's length, with its fraction."},
    {"CppSetUnitResolutionFluidEmit",
     ComponentAction<kFluidEmitterKind, kSetUnitResolution, unsigned int, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", x unsigned, y unsigned", "",
     "As `CppSetUnitResolutionSprite`, on the object's fluid emitter: sets how many image pixels "
     "make one world unit along x and y (16 by default), which decides the emitter's size."},
    {"CppSetZFluidEmit", ComponentAction<kFluidEmitterKind, kSetZ, float>, kAction,
     VP_SCRIPT_IDENTITY ", z number", "",
     "As `CppSetZSprite`, on the object's fluid emitter: sets the emitter's Z, which decides what "
     "covers what: the camera looks towards positive z, so a sprite with a larger Z lies behind "
     "one with a smaller Z, whatever their depths."},
    {"CppSetCustomCustomTangentFluidEmit",
     ComponentAction<kFluidEmitterKind, kSetCustomTangent, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "As `CppSetCustomCustomTangentSprite`, on the object's fluid emitter: sets the tangent (x, "
     "y) used to light a sprite with custom corners; prepares custom corners first when the "
     "emitter has none."},
    {"CppGetSecondsPlayedOfFluidEmitClip", ComponentGetter<kFluidEmitterKind, kGetSecondsPlayed>,
     ScriptFamilyE::kGetterZero, VP_SCRIPT_IDENTITY, "seconds number",
     "As `CppGetSecondsPlayedOfSpriteClip`, on the object's fluid emitter: answers the seconds "
     "the clip has played since it was started or rewound.",
     "LuaGetSecondsOfClipPlayed"},
    {"CppSetFluidEmitTonemap",
     ComponentAction<kFluidEmitterKind, kSetTonemap, float, float, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", r number, g number, b number, a number", "",
     "As `CppSetSpriteTonemap`, on the object's fluid emitter: tints the emitter: each colour "
     "channel and the alpha are multiplied by r, g, b, a (0 to 1; 1, 1, 1, 1 by default)."},
    {"CppGetClipImageDimensionsFluidEmit", SpriteClipImageDimensions<kFluidEmitterKind>, kGetter,
     VP_SCRIPT_IDENTITY, "width number, height number",
     "As `CppGetClipImageDimensionsSprite`, on the object's fluid emitter: answers the width and "
     "height of the clip's image in pixels."},
    {"CppSetFluidEmitVelocity", ComponentAction<kFluidEmitterKind, kSetVelocity, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", vx number, vy number", "",
     "As `CppSetSpriteVelocity`, on the object's fluid emitter: stores a velocity (vx, vy, world "
     "units per second) that the renderer reads; it does not move the emitter."},
    {"CppCreateFluidEmitZorvel", CreateComponentBody<kCreateEmitter>, kAction, VP_SCRIPT_IDENTITY,
     "",
     "Creates the object's fluid emitter: a second sprite of the object, drawn with the "
     "particles; comes before the other fluid-emitter calls and shows nothing until "
     "`CppSetFluidEmitClip`."},
    {"CppSetFluidEmitClip", SpriteSetClip<kFluidEmitterSlot>, kAction,
     VP_SCRIPT_IDENTITY ", clip integer", "",
     "As `CppSetSpriteClip`, on the object's fluid emitter: shows the actor's clip number `clip` "
     "(from `CppCreateClipHandle...`) on the emitter."},
};

// Answers the number 0 after the world's report when the index names no area; an unreadable
// flag switches nothing.
int SetEnableParticleDebugDraw(lua_State* state, const char* label) {
  // envIndex is read as a signed int and cast when the area is looked up, so -1 wraps to
  // 4294967295.
  int envIndex = 0;
  // The flag starts false, but an unread flag never reaches SetDebugDraw, because the read result
  // is tested first.
  bool on = false;
  // ReadArgs reads envIndex and then the flag in one call; its success is kept rather than tested
  // at once.
  const bool read = ReadArgs(state, label, envIndex, on);
  // The area is looked up before the read result is tested, so a bad index still brings the
  // world's report even when the flag could not be read.
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  // A missing area or a failed read both answer kScriptFailure and leave the particle space's
  // switch as it was.
  if (area.IsNull() || !read) return kScriptFailure;
  // This is the only line that changes state; the switch lives on the area's particle space, not
  // on any emitter.
  area->GetParticleSpace()->SetDebugDraw(on);
  return 0;
}

// This table stands on its own so that its one row can be registered apart from the emitter rows,
// through kParticleDebugLibrary.
constexpr ScriptFunctionRowC kDebugFunctions[] = {
    {"CppSetEnableParticleDebugDraw", SetEnableParticleDebugDraw, kAction,
     "envIndex integer, flag boolean", "",
     "Turns the debug drawing of area `envIndex`'s particles (yellow quads fading with their "
     "life) on or off."},
};

}  // namespace

// Holds the emitter library's name, its registration function name, the emitter table, empty
// braces for the remaining field, and the summary.
const ScriptLibraryC kFluidEmitterLibrary = {
    "fluid emitter",
    "RegisterFluidEmitterLibrary",
    kFunctions,
    {},
    "A fluid emitter is an object's second sprite, drawn with the particles: the same operations "
    "as the sprite library, on the second slot. Create it with `CppCreateFluidEmitZorvel` and "
    "give it a clip with `CppSetFluidEmitClip`."};
// Unlike the other libraries, its registration name is the name of its one script function, and
// its table holds only that function.
const ScriptLibraryC kParticleDebugLibrary = {
    "particle debug draw",
    "CppSetEnableParticleDebugDraw",
    kDebugFunctions,
    {},
    "One switch for the debug drawing of an area's particles."};
