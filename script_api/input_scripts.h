#pragma once
// What the input libraries share: a per-key answer for an area, with the key code checked against
// the driver's stamps before anything is touched. The area is looked up as kWorldAreaKind looks
// it up (the world reports a missing one itself; a failed read asks for area 0).

#include <functional>
#include <type_traits>

#include "host/input_driver.h"
#include "script_api/binding.h"
#include "world/area.h"

struct lua_State;

// Reads key, then envIndex, as a per-key call takes them. A code outside the driver's stamps (0
// to 511) is reported and answers null before the area is looked up.
AreaC* KeyCallArea(lua_State* state, const char* label, int& key);

// A per-key answer for an area: nothing without the area, the placeholder (the answer type's
// zero) while its input flag is clear, and the driver is not asked then.
template <auto Answer>
int KeyAnswer(lua_State* state, const char* label) {
  int key = 0;
  AreaC* area = KeyCallArea(state, label, key);
  if (area == nullptr) return kScriptFailure;
  InputDriverC& input = InputDriverC::Instance();
  using AnswerT = std::remove_cvref_t<decltype(std::invoke(Answer, input, key))>;
  return Push(state, area->IsInputEnabled() ? AnswerT(std::invoke(Answer, input, key)) : AnswerT{});
}
