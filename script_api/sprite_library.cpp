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

// GetShaderPack hands back the sprite's pack by reference, so both assignments change the sprite's
// own pack. The technique and pass are stored exactly as the script gave them.
constexpr auto kSetTechniquePass = [](SpriteC& s, const std::string& technique, int pass) {
  ShaderPackC& pack = s.GetShaderPack();
  pack.technique = technique;
  pack.pass = pass;
};

// HasShaderPack is tested before GetShaderPack is called, because the rows' descriptions say the
// pack is made at the first custom-shader call; once that call has run, a first parameter could no
// longer be told apart. The warning is written only when kChecked is set, and it is written under
// the stream mutex so that its pieces stay together on one line. operator[] adds the name or
// overwrites it: setting "gain" to 2 and then to 3 leaves one entry, holding 3.
constexpr auto kSetShaderScalar = [](SpriteC& s, const std::string& name, float value) {
  if (kChecked && !s.HasShaderPack()) {
    StreamLockC lock(StreamMutex());
    gWarningStream << "adding shader param: " << name << " " << value << LineEnd;
  }
  s.GetShaderPack().parameters[name] = value;
};

// The object's sprite handle: a joint keeps the sprites' host ids, not a passing pointer.
HandleC<SpriteC> GetSpriteHandleSafe(lua_State* state, const char* label, ScriptAddressC& address) {
  // The sprite kind's reports are passed, so a lookup failure is worded like every other sprite
  // call. A null object gives an empty handle, which callers treat as failure.
  const RefC<ObjectC> object = GetComponentObjectSafe(state, kSpriteKind.reports, label, address);
  if (object.IsNull()) return {};
  // kSpriteKind.slot is a pointer to a member of ObjectC, so ->* reads the object's sprite handle
  // field. It is bound by reference until the copy made at the return.
  const HandleC<SpriteC>& sprite = object.Get()->*kSpriteKind.slot;
  // An object whose sprite handle is not valid is reported with the kind's missing-component text
  // and the address that the lookup filled in. An example is an object on which
  // CppCreateSpriteZorvel was never called.
  if (!sprite.IsValid()) {
    ReportAddress(kSpriteKind.reports.lookup, kSpriteKind.reports.missing, label, address,
                  kSpriteKind.reports.missingQuotes);
    return {};
  }
  return sprite;
}

// Passed to CreateComponentBody, which supplies the object and its area. The sprite is made in
// that area's sprite space, the same kind of space in which CreateJointSprite later builds its
// joint.
constexpr auto kCreateSprite = [](ObjectC& object, AreaC& area) {
  return object.CreateSprite(*area.GetSpriteSpace());
};

// Pins a corner of the first sprite to a point of the second, in the second's area.
int CreateJointSprite(lua_State* state, const char* label) {
  // The corner is read first, then u into point.x and v into point.y, following the row's argument
  // list.
  unsigned int corner = 0;
  Vector2 point;
  ReadArgs(state, label, corner, point.x, point.y);
  // Each lookup fills its own address, and the envIndex of each address is compared further down.
  ScriptAddressC anchorAddress;
  ScriptAddressC pinnedAddress;
  // The two lookups run one after the other. The first handle becomes anchor and the second
  // becomes pinned, and CreateSpriteJoint later takes pinned first.
  const HandleC<SpriteC> anchor = GetSpriteHandleSafe(state, label, anchorAddress);
  const HandleC<SpriteC> pinned = GetSpriteHandleSafe(state, label, pinnedAddress);
  const int anchorEnv = anchorAddress.envIndex;
  const int pinnedEnv = pinnedAddress.envIndex;
  // Both handles must be valid before the corner and area checks run. When a sprite handle is
  // missing, GetSpriteHandleSafe has already made the report.
  if (!anchor.IsValid() || !pinned.IsValid()) return kScriptFailure;
  // Corners are numbered 0 to 3, so a corner of 4 or more is reported with its value and ends the
  // call before any joint exists.
  if (corner > 3) {
    ReportError(VP_METHOD(label),
                " called LuaCreateJointSprite with out of range corner index: ", corner);
    return kScriptFailure;
  }
  // A joint finds its sprites by host id in one sprite space: a sprite of another area would
  // name a stranger there.
  if (anchorEnv != pinnedEnv) {
    // Example: an anchor in envIndex 2 and a pinned sprite in envIndex 5 report "envIndex: 5 and
    // envIndex: 2", pinned first, and the call fails.
    ReportError(VP_METHOD(label), " cannot join sprites of two areas, envIndex: ", pinnedEnv,
                " and envIndex: ", anchorEnv);
    return kScriptFailure;
  }
  // The two envIndex values are equal at this point, so the anchor's value picks the single area.
  // It is cast to uint32_t for GetArea.
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(anchorEnv));
  // An index that names no area fails here without a further report.
  if (area.IsNull()) return kScriptFailure;
  const HandleC<SpriteJointC> joint =
      area->GetSpriteSpace()->CreateSpriteJoint(pinned, anchor, corner, point);
  // ActionResult turns the validity of the new joint handle into the script's result, the same
  // conversion that SpriteSetClip applies to its bool.
  return ActionResult(joint.IsValid());
}

// The call acts on a whole area rather than on one object, so it reads a plain envIndex instead of
// an identity. An index with no area changes nothing. The function returns 0 either way, which
// fits the row's kSilentAction family.
int EnableDebugDrawSprite(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  bool on = false;
  ReadArgs(state, label, envIndex, on);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (!area.IsNull()) area->GetSpriteSpace()->debugDraw = on;
  return 0;
}

// Short names for the two families that most rows use; the other families are spelt out in full.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

// Most rows bind an operation from sprite_ops to the object's sprite slot through kSpriteKind. The
// fluid-emitter library reuses the same bodies on its slot, so those bodies must stay
// kind-generic. The trailing string, where present, is the report label and is kept exactly,
// leading space included in " LuaSetSpriteScale". The point and image-size getters go through
// kClippedSpriteKind: a sprite without a valid clip reports "<label> sprite zorvel did not have
// valid clip" and gets the failure result. SpriteFourPoints takes eight numbers and pairs them in
// Lua order into four points.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSpriteSetCustomShaderTechniquePass",
     ComponentActionDefaults<kSpriteKind, kSetTechniquePass, std::string, int>, kAction,
     VP_SCRIPT_IDENTITY ", technique string, pass integer", "",
     "Draws the sprite with the named technique and pass of the area's effect; the sprite's "
     "shader pack is made at its first custom-shader call."},
    {"CppSpriteSetCustomShaderScalar",
     ComponentActionDefaults<kSpriteKind, kSetShaderScalar, std::string, float>, kAction,
     VP_SCRIPT_IDENTITY ", name string, value number", "",
     "Sets the shader pack's scalar parameter `name` to `value`, read by the custom technique; "
     "warns \"adding shader param: \" when the sprite had no pack yet."},
    {"CppSpriteSetUvOffset", ComponentNoRet<kSpriteKind, kSetUvOffset, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", u number, v number", "",
     "Shifts the sprite's texture coordinates by (u, v), in fractions of the image (1 = one image "
     "width or height).",
     kNoRetLabel},
    {"CppSpriteGetPointInLocalPixelSpace", SpriteClipPoint<kSpriteKind, kPointInLocalPixelSpace>,
     kGetter, VP_SCRIPT_IDENTITY ", x number, y number", "px number, py number",
     "Turns the world point (x, y) into a pixel of the sprite's clip image (origin top left, y "
     "down)."},
    {"CppSpriteGetPointInWorldSpace", SpriteClipPoint<kSpriteKind, kPointInWorldSpace>, kGetter,
     VP_SCRIPT_IDENTITY ", px number, py number", "x number, y number",
     "Turns a pixel (px, py) of the sprite's clip image (origin top left, y down) into the world "
     "point on the drawn sprite."},
    {"CppSetSpritePosition", ComponentAction<kSpriteKind, kSetPosition, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Places the sprite's pivot at (x, y) in world units; a sync of the object overwrites it."},
    {"CppSetSpriteRotation", ComponentAction<kSpriteKind, kSetRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the sprite to `angle` radians, counter-clockwise, about its pivot."},
    {"CppSetSpriteScale", ComponentAction<kSpriteKind, kSetScale, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", sx number, sy number", "",
     "Scales the sprite: its drawn size is the frame size in units (pixels / unit resolution) "
     "times (sx, sy).",
     " LuaSetSpriteScale"},
    {"CppSetSpriteDepth", ComponentAction<kSpriteKind, kSetDepth, int>, kAction,
     VP_SCRIPT_IDENTITY ", depth integer", "",
     "Sets the sprite's depth, which orders sprites of one image and pass (larger first in passes "
     "0 to 2); it does not order sprites of different images: use Z. Depths outside the camera's "
     "range (-100 to 100 by default) are drawn faded."},
    {"CppSetSpriteOpacity", ComponentAction<kSpriteKind, kSetOpacity, float>, kAction,
     VP_SCRIPT_IDENTITY ", opacity number", "",
     "Sets the opacity, 0 (invisible) to 1 (opaque); a value outside 0 to 1 is reported and the "
     "old one kept."},
    {"CppSetSpriteHorizontalFlip", ComponentAction<kSpriteKind, kSetHorizontalFlip, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flip boolean", "", "Mirrors the sprite left to right when true."},
    {"CppSetSpritePivotOffset", ComponentAction<kSpriteKind, kSetPivotOffset, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Shifts the picture from where its frame's pivot places it by (x, y), in fractions of the "
     "frame and in the world's directions: a positive x moves it right and a positive y up, so "
     "the pivot (the point at the sprite's position) lies that much further left and lower in "
     "the image, whose rows run down. (0, 0.5) raises the picture half a frame: a pivot at the "
     "frame's centre comes to its bottom edge. A horizontal flip does not mirror the offset."},
    {"CppPlaySprite", ComponentAction<kSpriteKind, kPlay>, kAction, VP_SCRIPT_IDENTITY, "",
     "Starts or resumes playing the sprite's clip."},
    {"CppPauseSprite", ComponentAction<kSpriteKind, kPause>, kAction, VP_SCRIPT_IDENTITY, "",
     "Pauses the clip where it is."},
    {"CppSetSpriteRes", ComponentAction<kSpriteKind, kSetRes, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Sets how many times the image repeats across the sprite along x and y (1, 1 by default)."},
    {"CppStopSprite", ComponentAction<kSpriteKind, kStop>, kAction, VP_SCRIPT_IDENTITY, "",
     "Stops the clip and rewinds it to its start."},
    {"CppSetSpriteFps", ComponentAction<kSpriteKind, kSetFps, float>, kAction,
     VP_SCRIPT_IDENTITY ", fps number", "",
     "Sets the playing rate in frames per second (30 by default: the clip plays at the speed it "
     "was made for)."},
    {"CppSetSpritePass", ComponentAction<kSpriteKind, kSetPass, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", pass unsigned", "",
     "Sets the render pass key that sorts the sprite into its pass; within passes 0 to 2 larger "
     "depths draw first, within 3 and 4 smaller ones."},
    {"CppSetSpriteVerticalFlip", ComponentAction<kSpriteKind, kSetVerticalFlip, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flip boolean", "", "Mirrors the sprite top to bottom when true."},
    {"CppSetAnimationProgressSprite", ComponentAction<kSpriteKind, kSetAnimationProgress, float>,
     kAction, VP_SCRIPT_IDENTITY ", progress number", "",
     "Jumps the clip to `progress` times its length (0 its start, 1 one whole play)."},
    {"CppGetNumTimesAnimationPlayedSprite", ComponentGetter<kSpriteKind, kGetNumTimesPlayed>,
     kGetter, VP_SCRIPT_IDENTITY, "times number",
     "Answers how many times the clip has played: seconds played divided by the clip's length, "
     "with its fraction."},
    {"CppSetUnitResolutionSprite",
     ComponentAction<kSpriteKind, kSetUnitResolution, unsigned int, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", x unsigned, y unsigned", "",
     "Sets how many image pixels make one world unit along x and y (16 by default), which decides "
     "the sprite's size."},
    {"CppSetZSprite", ComponentAction<kSpriteKind, kSetZ, float>, kAction,
     VP_SCRIPT_IDENTITY ", z number", "",
     "Sets the sprite's Z, which decides what covers what: the camera looks towards positive z, "
     "so a sprite with a larger Z lies behind one with a smaller Z, whatever their depths."},
    {"CppSetCustomCustomTangentSprite",
     ComponentAction<kSpriteKind, kSetCustomTangent, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Sets the tangent (x, y) used to light a sprite with custom corners; prepares custom corners "
     "first when the sprite has none."},
    {"CppGetSecondsPlayedOfSpriteClip", ComponentGetter<kSpriteKind, kGetSecondsPlayed>,
     ScriptFamilyE::kGetterZero, VP_SCRIPT_IDENTITY, "seconds number",
     "Answers the seconds the clip has played since it was started or rewound.",
     "LuaGetSecondsOfClipPlayed"},
    {"CppSetSpriteTonemap", ComponentAction<kSpriteKind, kSetTonemap, float, float, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", r number, g number, b number, a number", "",
     "Tints the sprite: each colour channel and the alpha are multiplied by r, g, b, a (0 to 1; "
     "1, 1, 1, 1 by default)."},
    {"CppGetClipImageDimensionsSprite", SpriteClipImageDimensions<kSpriteKind>, kGetter,
     VP_SCRIPT_IDENTITY, "width number, height number",
     "Answers the width and height of the clip's image in pixels."},
    {"CppSetSpriteVelocity", ComponentAction<kSpriteKind, kSetVelocity, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", vx number, vy number", "",
     "Stores a velocity (vx, vy, world units per second) that the renderer reads; it does not "
     "move the sprite."},
    {"CppSetSpriteDebugDraw", ComponentAction<kSpriteKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", flag boolean", "",
     "Turns the sprite's outline in the debug drawing on or off."},
    {"CppGetSpriteDebugDraw", ComponentGetter<kSpriteKind, kGetDebugDraw>, kGetter,
     VP_SCRIPT_IDENTITY, "flag boolean", "Answers whether the sprite's outline is debug-drawn."},
    {"CppEnableDebugDrawSprite", EnableDebugDrawSprite, ScriptFamilyE::kSilentAction,
     "envIndex unsigned, flag boolean", "",
     "Turns the debug drawing of every sprite of area `envIndex` on or off."},
    {"CppCreateSpriteZorvel", CreateComponentBody<kCreateSprite>, kAction, VP_SCRIPT_IDENTITY, "",
     "Creates the object's sprite; comes before every other sprite call on the object, and the "
     "sprite shows nothing until `CppSetSpriteClip` gives it a clip."},
    {"CppSetSpriteClip", SpriteSetClip<kSpriteSlot>, kAction, VP_SCRIPT_IDENTITY ", clip integer",
     "", "Shows the actor's clip number `clip` (from `CppCreateClipHandle...`) on the sprite."},
    {"CppSetCustomCornersSprite", SpriteFourPoints<kSpriteKind, kSetCustomCorners>,
     ScriptFamilyE::kTrueOnFailure,
     VP_SCRIPT_IDENTITY ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, "
                        "x4 number, y4 number",
     "",
     "Draws the sprite as the quad with these four world corners (top left, top right, bottom "
     "right, bottom left) in place of its rectangle."},
    {"CppGetStandardCornersSprite", SpriteStandardCorners<kSpriteKind>,
     ScriptFamilyE::kTrueOnFailure, VP_SCRIPT_IDENTITY,
     "x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, x4 number, y4 number",
     "Answers the four world corners of the sprite's drawn rectangle: top left, top right, bottom "
     "right, bottom left."},
    {"CppCreateJointSprite", CreateJointSprite, kAction,
     VP_SCRIPT_IDENTITY ", " VP_SCRIPT_IDENTITY_B ", corner unsigned, "
                        "u number, v number",
     "",
     "Pins corner `corner` (0 to 3: top left, top right, bottom right, bottom left) of the first "
     "sprite to the point (u, v) of the second (fractions of its frame); the joint ends when "
     "either sprite goes."},
    {"CppSetCustomTexCoordsSprite", SpriteFourPoints<kSpriteKind, kSetCustomTexCoords>,
     ScriptFamilyE::kTrueOnFailure,
     VP_SCRIPT_IDENTITY ", u1 number, v1 number, u2 number, v2 number, u3 number, v3 number, "
                        "u4 number, v4 number",
     "",
     "Sets the texture coordinates (0 to 1 across the image) of the four custom corners, in the "
     "corners' order."},
    {"CppSpriteDisableStencilLayer",
     ComponentLayerAction<kSpriteKind, &SpriteC::DisableStencilLayer, kStencilLayers>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Takes the sprite off stencil layer `layer` (0 to 7)."},
    {"CppSpriteEnableStencilLayer",
     ComponentLayerAction<kSpriteKind, &SpriteC::EnableStencilLayer, kStencilLayers>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Puts the sprite on stencil layer `layer` (0 to 7), so effects drawn through that layer "
     "reach it."},
};

}  // namespace

// The library record holds the display name, the name of the registration function, the function
// table, an empty fourth member and the text describing the library as a whole. That text sets out
// the order of creation calls a script needs before any other sprite row will find a sprite.
const ScriptLibraryC kSpriteLibrary = {
    "sprite",
    "BuildSpriteLibrary",
    kFunctions,
    {},
    "Sprites are the pictures of the world: a sprite is a component of an object showing one of "
    "its actor's clips. First `CppCreateActor`, `CppCreateObject`, a clip "
    "(`CppCreateClipHandle...`), then `CppCreateSpriteZorvel` and `CppSetSpriteClip`. A sprite's "
    "size is its frame in pixels divided by the unit resolution (16 pixels per unit) times its "
    "scale; Z decides which sprite covers which, depth only orders sprites of one image."};
