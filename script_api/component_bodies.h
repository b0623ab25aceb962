#pragma once
// Bodies over a component kind. A kind names a slot of an object and the lookup that reports
// on it:
//
//   struct SomeKind {
//     using Component = SomeC;
//     static HandleC<SomeC> Lookup(lua_State* state, const char* label);  // reports failures
//   };
//
// so one body serves every slot that holds the same component: the object's sprite and its
// fluid emitter, an object's light and an agent's vision cone, a light object and an agent's
// occluder. An operation is a function object taking the component and the values read, in Lua
// order; one that answers bool reports its own refusal, and false makes the call fail.
//
// Every body reads its trailing arguments first (the last first), then looks the component up,
// as the identity lies below the arguments on the stack.

#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/binding.h"

// Whether a body needs every read to succeed before it acts, or acts on a live component with
// whatever the failed reads left (their readers have reported them).
enum class ReadsE { kRequired, kIgnored };

template <class Kind, ReadsE Reads, auto Operation, class... Ts>
bool ApplyToComponent(lua_State* state, const char* label) {
  std::tuple<Ts...> values{};
  const bool read = std::apply([&](Ts&... v) { return ReadArgs(state, label, v...); }, values);
  auto handle = Kind::Lookup(state, label);
  if (!handle.IsValid() || (Reads == ReadsE::kRequired && !read)) return false;
  auto& component = *handle.operator->();
  return std::apply(
      [&](const Ts&... v) {
        if constexpr (std::is_same_v<decltype(Operation(component, v...)), bool>) {
          return Operation(component, v...);
        } else {
          Operation(component, v...);
          return true;
        }
      },
      values);
}

// An action: nothing when applied, the number 0 when not.
template <class Kind, auto Operation, class... Ts>
int ComponentSetter(lua_State* state, const char* label) {
  return ActionResult(state, ApplyToComponent<Kind, ReadsE::kRequired, Operation, Ts...>(state, label));
}

// An action that goes on with the readers' defaults once the component is found.
template <class Kind, auto Operation, class... Ts>
int ComponentSetterOnValid(lua_State* state, const char* label) {
  return ActionResult(state, ApplyToComponent<Kind, ReadsE::kIgnored, Operation, Ts...>(state, label));
}

// An action that, applied, insists on an empty stack afterwards (the "STOP" line otherwise).
template <class Kind, auto Operation, class... Ts>
int ComponentSetterStackChecked(lua_State* state, const char* label) {
  return NoResultWithStackCheck(
      state, ApplyToComponent<Kind, ReadsE::kRequired, Operation, Ts...>(state, label));
}

// A getter: `Get(component)` pushed (a value, or a tuple of values in order); nothing when the
// component is not found.
template <class Kind, auto Get>
int ComponentGetter(lua_State* state, const char* label) {
  auto handle = Kind::Lookup(state, label);
  if (!handle.IsValid()) return 0;
  const auto result = Get(*handle.operator->());
  if constexpr (requires { std::tuple_size<decltype(result)>::value; }) {
    return std::apply([&](const auto&... v) { return Push(state, v...); }, result);
  } else {
    return Push(state, result);
  }
}

// Shadow and stencil layer setters. The layer sets raise std::out_of_range for a bit past their
// end; that never reaches Lua: the call is reported and fails like any refused action.
template <class Kind, auto Method>
int ComponentLayerSetter(lua_State* state, const char* label) {
  unsigned int layer = 0;
  const bool read = ReadArgs(state, label, layer);
  auto handle = Kind::Lookup(state, label);
  if (!read || !handle.IsValid()) return PushFailureZero(state);
  try {
    ((*handle.operator->()).*Method)(layer);
  } catch (const std::out_of_range&) {
    ReportError(VP_METHOD(label), " layer index out of range: ", layer);
    return PushFailureZero(state);
  }
  return 0;
}

// The debug-draw flag every drawable component carries.
constexpr auto kSetDebugDraw = [](auto& component, bool on) { component.debugDraw = on; };
constexpr auto kGetDebugDraw = [](const auto& component) { return component.debugDraw != 0; };

// ---- Creation -----------------------------------------------------------------------------

// The creation of a component in an object's slot: `Create(area, object)` makes it in the
// area's space and stores it when the slot is free, false when refused (the object has reported
// a taken slot). The object-not-valid and allocation-failed lines name the label.
bool CreateComponentInSlot(lua_State* state, const char* label,
                           bool (*create)(AreaC& area, ObjectC& object));

template <bool (*Create)(AreaC&, ObjectC&)>
int ComponentCreation(lua_State* state, const char* label) {
  return ActionResult(state, CreateComponentInSlot(state, label, Create));
}
