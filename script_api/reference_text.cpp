// The words of the script API reference that belong to no one row: the glossary under its
// introduction and the tables that functions return. Each row's own line is on the row.

#include <string>
#include <vector>

#include "script_api/manifest.h"

namespace {

// The markdown glossary that ScriptReferenceGlossary hands out unchanged. It is a raw string
// literal with the plain delimiter, so quotes, backslashes and line breaks stand as written. Its
// text must never contain a closing parenthesis followed directly by a double quote, because that
// pair would end the literal early. The links point into concepts.md by anchor, so renaming a
// heading there means changing the matching link here.
constexpr const char* kGlossary = R"(## Words used below

- **Area, `envIndex`.** Every area (a level, a tool window's world) has its own Lua state and is
  numbered by its environment index. The engine does not set a global for it: an area's build or
  start-up script sets `envIndex` itself (the demo's build file writes `envIndex = 0`; the first
  area loaded is area 0) and passes it as the first argument of nearly every call.
- **Actor, `actIndex`.** A thing of the game (a crate, a creature). `CppCreateActor(envIndex,
  typeName)` answers its actor index and its unique id; the index is reused after
  `CppReleaseActor`, the unique id never is.
- **Object, `obIndex`.** An actor holds numbered objects (`CppCreateObject(envIndex, actIndex)`),
  each with a position, a rotation and a scale; an object holds at most one component of each
  kind.
- **Identity triple.** `envIndex, actIndex, obIndex`: the object whose component a call means. It
  comes first in every component call; the reference writes it out in each signature.
- **Component, zorvel.** A component of an object (the engine's word is zorvel): a sprite, a
  collision body, a light, a light object, an occluder, a sound emitter or occluder, an event
  zorvel, an AI agent, a navigation agent, zone or occluder, a particle occluder, a fluid emitter.
  A `CppCreate...Zorvel` call makes the object's component of that kind and must come before any
  other call of that kind on the object; until then those calls fail with "did not have a valid
  ..." reports.
- **Sync.** Setting an object's position, rotation or scale does not move its components. One
  sync (`CppStandardZorvelSync` for an object, `CppActorBatchObjectSync` for every object of an
  actor) first moves the object to its collision body, if it has one, and then moves each other
  component (sprite, light object, light, event zorvel, agents, occluders, sound emitter) to the
  object. `CppActorSetAutoBatchObjectSync(envIndex, actIndex, true)` runs that sync for the actor
  every frame, after the frame's script calls: a falling crate's sprite, light and sound then
  follow its body with no call per frame.
- **Units.** Positions and sizes are world units; y grows upwards. A clip's image has 16 pixels
  per unit unless its unit resolution says otherwise, so a 32 × 32-pixel frame is 2 × 2 units at
  scale 1. Angles are radians, counter-clockwise from +x. Times are seconds.
  Colours are 0 to 1 per channel. Text boxes and the screen are in pixels, origin top left.
- **Clip handle.** A numbered animation clip of an actor (`CppCreateClipHandle...` answers the
  number, from 0); a sprite shows the clip set with `CppSetSpriteClip`.
- **Sound index.** A numbered sound of an actor (`CppSoundEmitAddSound` answers the number); a
  channel is one playing instance of it on an emitter, named by the id the play call answers.
- **Userdata handles.** A few functions answer a full userdata rather than a number: a graph
  (metatable `GraphMt`), a curve (`CurveMt`), a navigation path (`NavPathRefMeta`), a simulation
  proxy. The signature names the metatable as the type; any other value there is refused with a
  report.
- **Types.** `number` is any Lua number; `integer` a number with an integer value (exact up to
  16777216); `unsigned` an integer that is not negative; `boolean` only `true` or `false` (not
  nil, not a number); `string` a string or a number; `table` a Lua table.
- **`?` after a result.** The result may be missing: the call then returns fewer values (for
  example no table when there is nothing to list).
- **Result family and failure result.** Each function belongs to a family that fixes what it
  returns when it fails (an argument of the wrong type, an object without the component, an area
  that does not exist): nothing, the number 0, the boolean `true`, the number -1, or placeholders
  (0, false or "" for each result). Each row says "on failure" and the value; a row without it
  returns its results in every case. Calls never raise a Lua error: test the result.
- **Label, reports.** A failure prints a report on the error stream: a line "ERROR: " + the name
  of the method that failed, then a line with the message, which ends with the function's label
  (usually "Lua" + the name without "Cpp"; the row gives it) and the indices it was given. "reports
  name no function" marks the few functions whose messages carry no label; some values are only
  checked later by the engine's own work, which names itself instead (a wrong font name is
  reported by the frame's text drawing, "... from function: Render"). Search the scripts for the
  value the report quotes, or wrap the function to print `debug.traceback()`: see
  [concepts](concepts.md#finding-the-call-behind-a-report). The checked build
  (`VORPANE_CHECKED=ON`) prints the method names; the release build prints the same lines with
  the method name left empty. Neither build reports a call that works but does something you did
  not mean (a sprite hidden behind another, a light with no colour): see [concepts](concepts.md).
  Every run also prints the engine's own start-up and shut-down lines (warnings, and "ERROR:
  ResourceC::Release" at exit); they are harmless: see
  [concepts](concepts.md#what-every-run-prints).
- **Sprite order.** Z decides which sprite covers which (`CppSetZSprite`): the camera looks from
  negative z towards positive z, so a sprite with a larger Z lies behind one with a smaller Z,
  whatever their depths. Depth (`CppSetSpriteDepth`) only orders the drawing of sprites that share
  an image and a render pass; it does not bring a sprite in front of another image's sprite.
- **Key codes.** Keyboard functions take Windows virtual-key codes: 0x25 to 0x28 the arrows (left,
  up, right, down), 0x70 to 0x7B F1 to F12, 0x41 to 0x5A the letters, 0x30 to 0x39 the digits,
  0x20 space, 0x0D return, 0x1B escape; the mouse buttons are 1 (left), 2 (right), 4 (middle).
)";

// One entry for each shape of table the functions return, as a name and a description. Row
// summaries in the libraries refer to an entry by writing its name in braces, such as {hit pairs}
// or {projectile runs}, and LinkedResultTables pulls those names out. The name here must match the
// braced text exactly, including spaces and case, because the extraction keeps whatever sits
// between the braces and compares it with nothing. The key layouts described here, such as hit
// pairs starting at key 0, are what scripts walk by.
constexpr ScriptResultTableC kResultTables[] = {
    {"collision events",
     "Keys 1 to n, one record per contact point of the last physics step, preceded by the first "
     "contacts of any step no script phase followed (the two steps before an area's first frame, "
     "a frame too long to simulate), and `numEvents` = n. A record's fields: `pointX`, `pointY` "
     "(the contact point, world units), `colNormX`, "
     "`colNormY` (the contact normal), `forceVecX`, `forceVecY` (the impulse of the contact in "
     "that step), `depth` (the overlap, world units), `friction`, `surfaceVelX`, `surfaceVelY`, "
     "`materialIndex` (the other body's material), `isFirstContact` (true in the first step two "
     "bodies touch), and `actIndex`, "
     "`obIndex` of the other body's object when it still exists."},
    {"hit pairs",
     "The k-th hit (k from 0) at keys 2k (its actor index) and 2k + 1 (its object index): the "
     "first pair is at keys **0** and 1, not 1 and 2, so `ipairs` and `#` miss it. `numHits` holds "
     "the count; walk it as `for k = 0, t.numHits - 1 do local act, ob = t[2*k], t[2*k+1] end`."},
    {"hit records",
     "Keys 1 to n, one record per hit, and `numHits` = n. A segment query's record has `pointX`, "
     "`pointY` (where the segment enters the shape), `normX`, `normY` (the surface normal there); "
     "a "
     "point query's has `pointX`, `pointY` (the nearest point of the shape) and `dis` (the "
     "distance to it, negative inside). Both carry `actIndex` and `obIndex` when the shape's "
     "object still exists."},
    {"projectile runs",
     "Keyed by each projectile's unique id; each value is a run table with the projectile's hits "
     "of "
     "the step at keys 1 to n, `numHits` = n and `index` (the projectile's index). A hit has "
     "`pointX`, `pointY`, `normX`, `normY`, `actIndex`, `obIndex` and `isEntry` (true where the "
     "projectile enters a shape, false where it leaves)."},
    {"list",
     "A Lua list: keys 1 to n, `#t` = n, walk it with `ipairs`. Lists of ids (unsigned numbers) "
     "carry them as signed 32-bit numbers."},
    {"index pairs",
     "A Lua list of pairs laid end to end: keys 1 and 2 hold the first actor index and object "
     "index, 3 and 4 the second pair, and so on (n pairs give 2n entries; unlike the hit pairs, "
     "it starts at key 1)."},
    {"parallel lists",
     "Two or three lists (keys 1 to n each) of one length: entry k of each belongs to the same "
     "item (an actor index and its object index; a zone id and its depth; an edge's source and "
     "target)."},
    {"record",
     "A table keyed by field names, not a list: the row's summary names its fields. A field that "
     "does not apply is absent (nil), so test it before use; a point is a list {x, y} from 1."},
};

}  // namespace

// Hands out the glossary literal itself. The pointer refers to static storage, so callers may keep
// it for the whole run and must not free it.
const char* ScriptReferenceGlossary() { return kGlossary; }

// A view over all eight entries of the constant array, in declaration order. The array has static
// storage, so the span stays valid for the whole run.
std::span<const ScriptResultTableC> ScriptResultTables() { return kResultTables; }

// Lists the names written in braces in a row summary, in the order they appear, with duplicates
// kept. For "as {hit pairs}; nothing when none." it answers one name, "hit pairs". The names are
// not checked against ScriptResultTables here, so a misspelled name in braces comes back as a name
// that no table carries.
std::vector<std::string> LinkedResultTables(const char* summary) {
  std::vector<std::string> names;
  // A row without a summary links no table. This check also keeps a null pointer from reaching the
  // std::string constructor.
  if (summary == nullptr) return names;
  const std::string text(summary);
  // The next search starts just after the opening brace, not after the closing one. An opening
  // brace inside a name therefore starts a second, overlapping name: "{a{b}" yields "a{b" and then
  // "b". A closing brace with no opening brace before it is passed over.
  for (std::size_t open = text.find('{'); open != std::string::npos;
       open = text.find('{', open + 1)) {
    // An opening brace with no closing brace after it ends the scan. Any later opening brace would
    // find no closing brace either, so stopping here loses nothing.
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    // Takes the text strictly between the braces. For "x {list} y" the opening brace is at 2 and
    // its mate at 7, which gives the 7 − 2 − 1 = 4 characters starting at 3, "list".
    names.push_back(text.substr(open + 1, close - open - 1));
  }
  return names;
}
