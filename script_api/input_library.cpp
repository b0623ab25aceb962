// Keyboard, mouse and console input for scripts. The answers come from the one input driver,
// which the main loop polls once per pass; most of them are given only to an area whose input
// flag is set, and an area without it gets the placeholders (false, zeros, an empty string).

#include <functional>
#include <type_traits>

#include "foundation/streams.h"
#include "host/input_driver.h"
#include "platform/os/console.h"
#include "script_api/component_binding.h"
#include "script_api/input_scripts.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/world.h"

AreaC* KeyCallArea(lua_State* state, const char* label, int& key) {
  ReadArgs(state, label, key);
  if (key >= 0 && key < InputDriverC::kKeyTimeCount)
    return GetComponentSafe<kWorldAreaKind>(state, label);
  // envIndex is still read (a bad one is reported first), but no area is asked for.
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  ReportError("PopInteger", " key code outside 0 to 511 in call to: ", label, " key: ", key);
  return nullptr;
}

namespace {

// An answer for an area: nothing without the area, the placeholder (the answer type's zero)
// while its input flag is clear.
template <auto Answer>
constexpr auto kAreaAnswer = [](const AreaC& area) {
  InputDriverC& input = InputDriverC::Instance();
  using AnswerT = std::remove_cvref_t<decltype(std::invoke(Answer, input))>;
  return area.IsInputEnabled() ? AnswerT(std::invoke(Answer, input)) : AnswerT{};
};

template <auto Answer>
constexpr ScriptBodyFn AreaAnswer = ComponentGetterDefaults<kWorldAreaKind, kAreaAnswer<Answer>>;

int InputEnabled(lua_State* state, const char*) {
  return Push(state, InputDriverC::Instance().IsActive());
}

int WheelSpeed(lua_State* state, const char*) {
  return Push(state, InputDriverC::Instance().GetWheel());
}

// Lasts until the main loop's next pass sets the flag from the window focus again.
int OverrideInputEnable(lua_State* state, const char* label) {
  bool enabled = false;
  ReadArgs(state, label, enabled);
  InputDriverC::Instance().SetActive(enabled);
  return 0;
}

constexpr auto kMiddleDown = &InputDriverC::GetMouseMiddleDown;
constexpr auto kWorldCoords = [](InputDriverC& input) {
  const Vector3 world = input.GetWorldMousePosition();
  return Vector2{world.x, world.y};
};
constexpr auto kScreenCoords = &InputDriverC::GetMousePosition;
constexpr auto kVelocity = [](InputDriverC& input) {
  return Vector2{input.GetMouseVelocityX(), input.GetMouseVelocityY()};
};
constexpr auto kLeftClick = &InputDriverC::GetLeftMouseClicked;
constexpr auto kRightClick = &InputDriverC::GetRightMouseClicked;
constexpr auto kLeftDown = &InputDriverC::GetLeftMouseDown;
constexpr auto kRightDown = &InputDriverC::GetRightMouseDown;
constexpr auto kConsoleWord = [](InputDriverC&) { return os::ReadConsoleWord(); };
// A lambda: the driver's key test has a defaulted second parameter.
constexpr auto kKeyDown = [](InputDriverC& input, int key) { return input.GetKeyDown(key); };
constexpr auto kKeyClicked = &InputDriverC::GetKeyClicked;

constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;

// Without the area the getters answer nothing; a failed envIndex read asks area 0.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetInputEnabled", InputEnabled, kNoFailure, "", "enabled boolean",
     "Answers whether input is read: the game window has the focus (or a script overrode it this "
     "frame)."},
    {"CppGetMouseMiddleDown", AreaAnswer<kMiddleDown>, kGetter, "envIndex unsigned", "down boolean",
     "Answers whether the middle mouse button is down; false while the area's input is off."},
    {"CppGetKeyDown", KeyAnswer<kKeyDown>, kGetter, "envIndex unsigned, key integer",
     "down boolean",
     "Answers whether the key with Windows virtual-key code `key` is down (0x25 to 0x28 the "
     "arrows, 0x70 F1, 0x41 A; see Key codes above)."},
    {"CppGetMouseWorldCoords", AreaAnswer<kWorldCoords>, kGetter, "envIndex unsigned",
     "x number, y number", "Answers the mouse position in world units."},
    {"CppGetMouseScreenCoords", AreaAnswer<kScreenCoords>, kGetter, "envIndex unsigned",
     "x number, y number",
     "Answers the mouse position in pixels from the window's top left, y down."},
    {"CppGetMouseWorldVelocity", AreaAnswer<kVelocity>, kGetter, "envIndex unsigned",
     "x number, y number",
     "Answers the mouse's movement in screen pixels per poll, averaged over the last six polls."},
    {"CppGetMouseWheelSpeed", WheelSpeed, kNoFailure, "", "speed number",
     "Answers the mouse wheel's movement since the last poll."},
    {"CppGetMouseLeftClick", AreaAnswer<kLeftClick>, kGetter, "envIndex unsigned",
     "clicked boolean",
     "Answers whether the left button went down since the last poll (once per press)."},
    {"CppGetMouseRightClick", AreaAnswer<kRightClick>, kGetter, "envIndex unsigned",
     "clicked boolean",
     "Answers whether the right button went down since the last poll (once per press)."},
    {"CppGetMouseLeftDown", AreaAnswer<kLeftDown>, kGetter, "envIndex unsigned", "down boolean",
     "Answers whether the left mouse button is down."},
    {"CppGetMouseRightDown", AreaAnswer<kRightDown>, kGetter, "envIndex unsigned", "down boolean",
     "Answers whether the right mouse button is down."},
    {"CppGetConsoleInput", AreaAnswer<kConsoleWord>, kGetter, "envIndex unsigned", "word string",
     "Reads one word typed on standard input, waiting until there is one (the frame stops "
     "meanwhile)."},
    {"CppOverrideInputEnable", OverrideInputEnable, kNoFailure, "enabled boolean", "",
     "Turns reading input on or off until the next frame, when the main loop sets it again from "
     "the window's focus."},
    {"CppGetKeyClicked", KeyAnswer<kKeyClicked>, kGetter, "envIndex unsigned, key integer",
     "clicked boolean",
     "Answers whether the key (a Windows virtual-key code) is down after at least 0.25 s in which "
     "no call saw it down; every call that finds it down restamps it, so a held key polled every "
     "frame answers true once."},
};

}  // namespace

const ScriptLibraryC kInputLibrary = {
    "input",
    "BuildInputLibrary",
    kFunctions,
    {},
    "Keyboard and mouse, read per area: keys are Windows virtual-key codes (0x25 to 0x28 the "
    "arrows, 0x70 F1), the mouse in world units or window pixels. While the window is not "
    "focused, or the area's input is off (`LuaSetEnvironmentEnableInput`), the calls answer false "
    "or zeros."};
