// Debug drawing, console printing and a few counters for scripts. Shapes go to the area's own
// debug-shape queue and texts to its text queue, which the frame render draws and empties. No
// function here has a failure result, and the drawing functions go on with the defaults of any
// value they could not read.

#include <cmath>
#include <cstdint>
#include <iostream>

#include "foundation/frame_counter.h"
#include "foundation/scalar.h"
#include "foundation/streams.h"
#include "host/timer.h"
#include "platform/os/console.h"
#include "scene/sprite_space.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "space/debug_shapes.h"
#include "space/text_draw.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// Reads envIndex (the first argument, read last) and returns the area; the world reports a
// missing one.
RefC<AreaC> DrawArea(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  // envIndex starts at 0, so a read that leaves it untouched addresses area 0 rather than no area.
  PopUnsignedInteger(state, envIndex, label);
  // The result can be null; QueueText tests it with IsNull before touching the area.
  return WorldC::Instance()->GetArea(envIndex);
}

// Reads one string and writes it as it is. When the read fails nothing is written, and the result
// is 0 either way. The flush is needed because no line end follows, so the text would otherwise
// stay in the stream's buffer.
int PrintNoLine(lua_State* state, const char* label) {
  std::string text;
  if (ReadArgs(state, label, text)) std::cout << text << std::flush;
  return 0;
}

// A shape pushed on the area's queue; an unreadable colour channel is 1.
template <auto Push>
constexpr auto kOnShapes =
    [](AreaC& area, auto... values) { Push(area.GetDebugShapes(), values...); };
using One = Preset<1.0f>;

// The outline and filled circle rows share this body. After envIndex come x, y and radius, then
// four colour channels preset to 1, so a call that stops after the radius draws with every channel
// at 1. kRoundArguments must list the same order.
template <auto Push>
constexpr ScriptBodyFn PushRound = ComponentActionDefaults<kWorldAreaKind, kOnShapes<Push>, float,
                                                           float, float, One, One, One, One>;

// The characters to draw: the fraction of the text's length, kept within the text.
int32_t CharacterCount(const std::string& text, float fraction) {
  // The length is the std::string's size in bytes, and the product is worked in double. Example: a
  // 5-byte text at fraction 0.5 gives 2.5, truncated to 2; at 1.2 it gives 6, held to 5; an empty
  // text gives 0 whatever the fraction.
  const auto length = static_cast<double>(text.size());
  const double count = length * static_cast<double>(fraction);
  // The negated test sends zero, negative fractions and NaN alike to 0, since every comparison
  // with NaN is false.
  if (!(count > 0.0)) return 0;
  // Counts at or over the length are held to it; the rest truncate toward zero.
  return count >= length ? static_cast<int32_t>(length) : static_cast<int32_t>(count);
}

// Queues one text entry on the area's text draw and returns false only when envIndex names no
// area; every other value is taken as it was read. It reads envIndex itself, so callers must read
// the other arguments before calling it.
bool QueueText(lua_State* state, const char* label, const std::string& text, float fraction,
               const float (&box)[4], const std::string& fontName, const float (&colour)[4]) {
  const RefC<AreaC> area = DrawArea(state, label);
  if (area.IsNull()) return false;
  TextEntryC entry;
  entry.fontName = fontName;
  entry.text = text;
  entry.count = CharacterCount(text, fraction);
  // Each box edge goes through TruncateToIntClamped, so an edge of 10.9 becomes 10, not 11.
  entry.rect = {TruncateToIntClamped(box[0]), TruncateToIntClamped(box[1]),
                TruncateToIntClamped(box[2]), TruncateToIntClamped(box[3])};
  for (int i = 0; i < 4; ++i) entry.colour[i] = colour[i];
  area->GetTextDraw().PushText(entry);
  return true;
}

// Draws opaque white text. ReadArgs' result is not tested, so an argument it cannot read keeps its
// default here (an empty string or 0), and the text is still queued if the area exists. A fraction
// left at 0 queues the entry with no characters shown.
int DrawTextWhite(lua_State* state, const char* label) {
  std::string text, fontName;
  float fraction = 0;
  float box[4] = {0, 0, 0, 0};
  ReadArgs(state, label, text, fraction, box[0], box[1], box[2], box[3], fontName);
  // kScriptFailure is answered only when the area is missing.
  return QueueText(state, label, text, fraction, box, fontName, {1, 1, 1, 1}) ? 0 : kScriptFailure;
}

int DrawText(lua_State* state, const char* label) {
  std::string text, fontName;
  float fraction = 0;
  float box[4] = {0, 0, 0, 0};
  // Unlike the shape rows, an unread colour channel here is 0, so a call without alpha queues text
  // whose alpha is 0.
  float colour[4] = {0, 0, 0, 0};
  ReadArgs(state, label, text, fraction, box[0], box[1], box[2], box[3], fontName, colour[0],
           colour[1], colour[2], colour[3]);
  return QueueText(state, label, text, fraction, box, fontName, colour) ? 0 : kScriptFailure;
}

// The counters read their one argument and answer whatever it was.
template <class Ignored, auto Answer>
int Counter(lua_State* state, const char* label) {
  // The one argument is read into a value-initialised Ignored and then dropped. Answer alone
  // decides the pushed number, and Push's result is returned.
  Ignored ignored{};
  ReadArgs(state, label, ignored);
  return Push(state, Answer(state));
}

constexpr auto kDrawCalls = [](lua_State*) { return GetFrameCounter(); };
// LUA_GCCOUNT answers the Lua state's memory in use in whole kilobytes; the bytes beyond the last
// kilobyte are left out.
constexpr auto kVmMemory = [](lua_State* state) { return lua_gc(state, LUA_GCCOUNT, 0); };
// The performance count divided by its frequency gives seconds. The check keeps a zero or negative
// frequency out of the division and answers 0.0 instead. Example: a count of 30,000,000 at
// 10,000,000 per second answers 3.0.
constexpr auto kTime = [](lua_State*) {
  const std::int64_t frequency = GetPerformanceFrequency();
  if (frequency <= 0) return 0.0;
  return static_cast<double>(GetPerformanceCount()) / static_cast<double>(frequency);
};
constexpr auto kActorDependencies = [](lua_State*) { return -100; };

// Reads envIndex as a signed int and casts it, so -1 becomes 4294967295. A missing area gives
// kScriptFailure; otherwise the area's sprite count is pushed.
int NumSprites(lua_State* state, const char* label) {
  int envIndex = 0;
  ReadArgs(state, label, envIndex);
  const RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  if (area.IsNull()) return kScriptFailure;
  return Push(state, area->GetSpriteSpace()->GetNumSprites());
}

// b1 ends at bit 0 and b8 at bit 7; each bit names one part of the console attribute.
int SetConsoleColor(lua_State* state, const char* label) {
  // Every flag starts false, so any flag the read misses adds no attribute bit.
  bool bits[8] = {};
  ReadArgs(state, label, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7]);
  // Index i of the table belongs to flag b(i+1): b1 to b4 fill the high nibble, the background,
  // and b5 to b8 fill the low nibble, the foreground.
  constexpr unsigned short kAttributeOfBit[8] = {
      0x10,  // b1: background blue
      0x20,  // b2: background green
      0x40,  // b3: background red
      0x80,  // b4: background intensity
      0x08,  // b5: foreground intensity
      0x01,  // b6: foreground blue
      0x02,  // b7: foreground green
      0x04,  // b8: foreground red
  };
  unsigned short attribute = 0;
  // Example: with only b5 and b8 true, the attribute is 0x08 | 0x04 = 0x0C, bright red foreground
  // with no background bits. The cast is needed because | promotes its operands to int.
  for (int i = 0; i < 8; ++i)
    if (bits[i]) attribute = static_cast<unsigned short>(attribute | kAttributeOfBit[i]);
  // A failed set only prints a notice; the function still returns 0.
  if (!os::SetConsoleTextAttribute(attribute)) std::cout << "FAILED TO SET ATTRIBUTES" << std::endl;
  return 0;
}

// This is the family of the printing, console and counter rows.
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;
// The drawing functions have no failure result: without the area they queue nothing.
constexpr ScriptFamilyE kSilentAction = ScriptFamilyE::kSilentAction;

// Both circle rows share this argument text; its order matches PushRound's template list.
constexpr const char* kRoundArguments =
    "envIndex unsigned, x number, y number, radius number, r number, g number, b number, a number";

// Each row holds the script name, the body, its failure family, the argument and result texts and
// the description. The template arguments of ComponentActionDefaults must match the argument text
// one for one, with the floats first and the One presets last.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppPrintNoLine", PrintNoLine, kNoFailure, "text string", "",
     "Writes the text to standard output without a line end."},
    {"CppDebugDrawPushArrow",
     ComponentActionDefaults<kWorldAreaKind, kOnShapes<PushDebugArrow>, float, float, float, float,
                             float, float, One, One, One, One>,
     kSilentAction,
     "envIndex unsigned, x1 number, y1 number, x2 number, y2 number, headWidth number, "
     "headLength number, r number, g number, b number, a number",
     "",
     "Draws an arrow from (x1, y1) to (x2, y2) for one frame, head `headWidth` by `headLength` "
     "world units, colour r, g, b, a (0 to 1)."},
    {"CppDebugDrawPushCircle", PushRound<PushDebugCircle>, kSilentAction, kRoundArguments, "",
     "Draws a circle outline at (x, y) of `radius` world units for one frame, colour r, g, b, a "
     "(0 to 1)."},
    {"CppDebugDrawPushFilledCircle", PushRound<PushDebugFilledCircle>, kSilentAction,
     kRoundArguments, "",
     "Draws a filled circle at (x, y) of `radius` world units for one frame, colour r, g, b, a (0 "
     "to 1)."},
    {"CppDebugDrawPushLine",
     ComponentActionDefaults<kWorldAreaKind, kOnShapes<PushDebugLine>, float, float, float, float,
                             One, One, One, One>,
     kSilentAction,
     "envIndex unsigned, x1 number, y1 number, x2 number, y2 number, r number, g number, "
     "b number, a number",
     "",
     "Draws a line from (x1, y1) to (x2, y2) in world units for one frame, colour r, g, b, a (0 "
     "to 1)."},
    {"CppDrawTextWhite", DrawTextWhite, kSilentAction,
     "envIndex unsigned, text string, fraction number, left number, top number, right number, "
     "bottom number, fontName string",
     "",
     "Writes `text` in white for one frame inside the screen box left, top, right, bottom "
     "(pixels, origin top left), breaking lines at words; `fraction` (0 to 1) is the share of its "
     "characters shown, and `fontName` is \"default\" (Arial 30), \"small\" (Consolas 15) or "
     "\"medium\" (Arial 22 bold)."},
    {"CppDrawText", DrawText, kSilentAction,
     "envIndex unsigned, text string, fraction number, left number, top number, right number, "
     "bottom number, fontName string, r number, g number, b number, a number",
     "",
     "As `CppDrawTextWhite`, in the colour r, g, b, a (0 to 1): the screen box is in pixels, "
     "`fraction` the share of characters shown, the font \"default\", \"small\" or \"medium\"."},
    {"CppDebugDrawPushQuad",
     ComponentActionDefaults<kWorldAreaKind, kOnShapes<PushDebugQuad>, float, float, float, float,
                             float, float, float, One, One, One, One>,
     kSilentAction,
     "envIndex unsigned, x number, y number, rotation number, sx number, sy number, px number, "
     "py number, r number, g number, b number, a number",
     "",
     "Draws a filled quad for one frame at (x, y) world units, turned `rotation` radians, scaled "
     "(sx, sy), pivot offset (px, py), colour r, g, b, a (0 to 1)."},
    {"CppGetNumDrawCalls", Counter<int, kDrawCalls>, kNoFailure, "unused integer", "count number",
     "Answers the renderer's draw-call count; the argument is not used."},
    {"CppGetNumSprites", NumSprites, ScriptFamilyE::kGetter, "envIndex integer", "count number",
     "Answers how many sprites area `envIndex` holds."},
    {"CppSetConsoleColor", SetConsoleColor, kNoFailure,
     "b1 boolean, b2 boolean, b3 boolean, b4 boolean, b5 boolean, b6 boolean, b7 boolean, "
     "b8 boolean",
     "",
     "Sets the console's text colour from eight flags: b8 red, b7 green, b6 blue, b5 bright "
     "foreground, b4 bright background, b3 to b1 the background's red, green, blue."},
    {"CppGetVmMemoryUse", Counter<int, kVmMemory>, kNoFailure, "unused integer", "kilobytes number",
     "Answers the memory the area's Lua state uses, in kilobytes; the argument is not used."},
    {"CppGetHighPrecisionTime", Counter<unsigned int, kTime>, kNoFailure, "unused unsigned",
     "seconds number",
     "Answers a high-resolution clock in seconds, for timing; the argument is not used."},
    {"CppGetNumActorDependencies", Counter<int, kActorDependencies>, kNoFailure, "unused integer",
     "count number", "Always answers -100; the argument is not used."},
};

}  // namespace

// Holds the library's name, its registration function name, the function table and the summary;
// the empty braces value-initialise the remaining field.
const ScriptLibraryC kDebugLibrary = {
    "debug",
    "RegisterDebugLibrary",
    kFunctions,
    {},
    "Shapes and text drawn for one frame (push them every frame to keep them), console output and "
    "counters. Shapes are in world units, text boxes in screen pixels; the fonts are \"default\", "
    "\"small\" and \"medium\"."};
