// Input that never drops a press. The flat input functions answer "down now", so a key tapped
// and released between two frames never reaches a script that polls once a frame. The input
// driver latches every press and release of the last frame instead; these functions read that
// latch, and the vorpane Lua module turns it into callbacks.
//
// Like the flat functions, they answer only an area whose input flag is set: another area reads
// no transitions and no keys down.

#include "host/input_driver.h"
#include "platform/os/input.h"
#include "script_api/component_kinds.h"
#include "script_api/input_scripts.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

// Two lists in step: the key code of each press or release, and whether it was a press.
int Transitions(lua_State* state, const char* label) {
  const AreaC* area = GetComponentSafe<kWorldAreaKind>(state, label);
  if (area == nullptr) return kScriptFailure;
  const auto& all = InputDriverC::Instance().GetTransitions();
  const std::size_t count = area->IsInputEnabled() ? all.size() : 0;
  lua_createtable(state, static_cast<int>(count), 0);
  lua_createtable(state, static_cast<int>(count), 0);
  for (std::size_t i = 0; i < count; ++i) {
    lua_pushinteger(state, all[i].key);
    lua_rawseti(state, -3, static_cast<int>(i + 1));
    lua_pushboolean(state, all[i].down);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 2;
}

// Codes are checked as the flat key functions check them (0 to 511); codes past 255 name no key
// and read 0 or false.
constexpr auto kPresses = &InputDriverC::GetKeyPresses;
constexpr auto kReleases = &InputDriverC::GetKeyReleases;
// Unlike CppGetKeyDown, reading it leaves the key's click stamp alone, so a module that asks
// every frame does not change what the game's own CppGetKeyClicked answers.
bool Held(const InputDriverC& input, int key) { return input.IsActive() && os::IsKeyDown(key); }

constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"VpGetKeyTransitions", Transitions, kGetter, "envIndex unsigned", "keys table, pressed table",
     "Every key and mouse-button change since the previous frame, oldest first, as two "
     "{parallel lists}: the virtual-key code of each change, and true for a press, false for a "
     "release. Empty unless area `envIndex`'s input is on."},
    {"VpGetKeyPresses", KeyAnswer<kPresses>, kGetter, "envIndex unsigned, key integer",
     "count number",
     "How many times virtual key `key` (0-511; mouse buttons 0x01, 0x02, 0x04) went down since "
     "the previous frame, so a tap shorter than a frame counts once."},
    {"VpGetKeyReleases", KeyAnswer<kReleases>, kGetter, "envIndex unsigned, key integer",
     "count number", "How many times virtual key `key` (0-511) came up since the previous frame."},
    {"VpGetKeyHeld", KeyAnswer<Held>, kGetter, "envIndex unsigned, key integer", "down boolean",
     "Whether virtual key `key` (0-511) is down now; unlike `CppGetKeyDown` it leaves the key's "
     "click timer alone, so `CppGetKeyClicked` answers as before."},
};

}  // namespace

const ScriptLibraryC kVpInputLibrary = {
    "vp input",
    "RegisterVpInputLibrary",
    kFunctions,
    {},
    "Input that never drops a press: the engine latches every key and mouse-button change between "
    "two frames, and these functions read the latch of the last frame (the vorpane Lua module "
    "turns it into callbacks). Key codes are Windows virtual-key codes, as for the flat input "
    "functions; only an area whose input is on sees any."};
