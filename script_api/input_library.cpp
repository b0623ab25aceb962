// Keyboard, mouse and console input for scripts. The answers come from the one input driver,
// which the main loop polls once per pass; most of them are given only to an area whose input
// flag is set, and an area without it gets the placeholders (false, zeros, an empty string).

#include "foundation/streams.h"
#include "host/input_driver.h"
#include "platform/os/console.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/world.h"

namespace {

// The area asked about; the world reports a missing one itself. A failed read asks for area 0.
RefC<AreaC> InputArea(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  return WorldC::Instance()->GetArea(envIndex);
}

void PushAnswer(lua_State* state, bool value) { lua_pushboolean(state, value); }
void PushAnswer(lua_State* state, const std::string& value) { PushString(state, value); }
void PushAnswer(lua_State* state, const Vector2& value) {
  lua_pushnumber(state, value.x);
  lua_pushnumber(state, value.y);
}

// An answer for an area: nothing without the area, the placeholder (the answer type's zero)
// while its input flag is clear.
template <auto Answer>
int AreaAnswer(lua_State* state, const char* label) {
  const RefC<AreaC> area = InputArea(state, label);
  if (area.IsNull()) return kScriptFailure;
  using AnswerT = decltype(Answer(InputDriverC::Instance()));
  const AnswerT answer = area->IsInputEnabled() ? Answer(InputDriverC::Instance()) : AnswerT{};
  const int top = lua_gettop(state);
  PushAnswer(state, answer);
  return lua_gettop(state) - top;
}

// A key test for an area. The driver keeps its stamps for 512 codes: any other code is refused
// before the driver or the area is touched.
template <auto Test>
int KeyAnswer(lua_State* state, const char* label) {
  int key = 0;
  ReadArgs(state, label, key);
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  if (key < 0 || key >= InputDriverC::kKeyTimeCount) {
    ReportError("PopInteger", " key code outside 0 to 511 in call to: ", label, " key: ", key);
    return kScriptFailure;
  }
  const RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (area.IsNull()) return kScriptFailure;
  return Push(state, area->IsInputEnabled() && Test(InputDriverC::Instance(), key));
}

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

constexpr auto kMiddleDown = [](InputDriverC& input) { return input.GetMouseMiddleDown(); };
constexpr auto kWorldCoords = [](InputDriverC& input) {
  const Vector3 world = input.GetWorldMousePosition();
  return Vector2{world.x, world.y};
};
constexpr auto kScreenCoords = [](InputDriverC& input) { return input.GetMousePosition(); };
constexpr auto kVelocity = [](InputDriverC& input) {
  return Vector2{input.GetMouseVelocityX(), input.GetMouseVelocityY()};
};
constexpr auto kLeftClick = [](InputDriverC& input) { return input.GetLeftMouseClicked(); };
constexpr auto kRightClick = [](InputDriverC& input) { return input.GetRightMouseClicked(); };
constexpr auto kLeftDown = [](InputDriverC& input) { return input.GetLeftMouseDown(); };
constexpr auto kRightDown = [](InputDriverC& input) { return input.GetRightMouseDown(); };
constexpr auto kConsoleWord = [](InputDriverC&) { return os::ReadConsoleWord(); };
constexpr auto kKeyDown = [](InputDriverC& input, int key) { return input.GetKeyDown(key); };
constexpr auto kKeyClicked = [](InputDriverC& input, int key) { return input.GetKeyClicked(key); };

constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;

// Without the area the getters answer nothing; a failed envIndex read asks area 0.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetInputEnabled", InputEnabled, kNoFailure, "", "enabled boolean"},
    {"CppGetMouseMiddleDown", AreaAnswer<kMiddleDown>, kGetter, "envIndex unsigned",
     "down boolean"},
    {"CppGetKeyDown", KeyAnswer<kKeyDown>, kGetter, "envIndex unsigned, key integer",
     "down boolean"},
    {"CppGetMouseWorldCoords", AreaAnswer<kWorldCoords>, kGetter, "envIndex unsigned",
     "x number, y number"},
    {"CppGetMouseScreenCoords", AreaAnswer<kScreenCoords>, kGetter, "envIndex unsigned",
     "x number, y number"},
    {"CppGetMouseWorldVelocity", AreaAnswer<kVelocity>, kGetter, "envIndex unsigned",
     "x number, y number"},
    {"CppGetMouseWheelSpeed", WheelSpeed, kNoFailure, "", "speed number"},
    {"CppGetMouseLeftClick", AreaAnswer<kLeftClick>, kGetter, "envIndex unsigned",
     "clicked boolean"},
    {"CppGetMouseRightClick", AreaAnswer<kRightClick>, kGetter, "envIndex unsigned",
     "clicked boolean"},
    {"CppGetMouseLeftDown", AreaAnswer<kLeftDown>, kGetter, "envIndex unsigned",
     "down boolean"},
    {"CppGetMouseRightDown", AreaAnswer<kRightDown>, kGetter, "envIndex unsigned",
     "down boolean"},
    {"CppGetConsoleInput", AreaAnswer<kConsoleWord>, kGetter, "envIndex unsigned",
     "word string"},
    {"CppOverrideInputEnable", OverrideInputEnable, kNoFailure, "enabled boolean", ""},
    {"CppGetKeyClicked", KeyAnswer<kKeyClicked>, kGetter, "envIndex unsigned, key integer",
     "clicked boolean"},
};

}  // namespace

const ScriptLibraryC kInputLibrary = {"input", "BuildInputLibrary", kFunctions};
