#pragma once
// Bodies of component functions, built from a kind (script_api/component_kinds.h) and an
// operation, so that a typical row of a component library names a template and needs no body of
// its own:
//
//   {"CppSetSpriteOpacity", ComponentAction<kSpriteKind, &SpriteC::SetOpacity, float>,
//    ScriptFamilyE::kAction, VP_SCRIPT_IDENTITY ", opacity number", ""},
//
// Every template reads its values (last first), then the identity through the kind's lookup,
// and returns kScriptFailure when it cannot act; the caller pushes the row's failure result.
// The operation is called as Operation(component, values...): a member function, or a lambda
// for field writes and argument shapes (the adapters below). An operation that reports on its own
// or needs the indices read takes the call (ScriptCallC) after the component:
// Operation(component, call, values...). An action whose operation answers bool is refusable:
// false means the component refused the values (and has reported), which the script sees as the
// row's failure result, the same as a missing component. A getter whose operation answers
// std::optional fails the same way when it is empty. Templates take the kind, never the
// component type, so one instance serves every kind of the same component type (the fluid
// emitter runs the sprite bodies on its own slot).

#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/vector.h"
#include "script_api/binding.h"
#include "script_api/component_kinds.h"

// A value argument whose local starts at V rather than 0 (a radius of -1, a colour of 1.0):
// ComponentAction<kLightKind, &LightC::SetRadius, Preset<-1.0f>>.
template <auto V>
struct Preset {};

namespace component_detail {
template <class T>
struct ArgOf {
  using type = T;
  static constexpr T initial{};
};
template <auto V>
struct ArgOf<Preset<V>> {
  using type = decltype(V);
  static constexpr type initial = V;
};
template <class... Values>
using Locals = std::tuple<typename ArgOf<Values>::type...>;

template <class... Values>
Locals<Values...> Initial() {
  return Locals<Values...>{ArgOf<Values>::initial...};
}

template <class Tuple>
bool ReadAll(lua_State* state, const char* label, Tuple& values) {
  return std::apply([&](auto&... v) { return ReadArgs(state, label, v...); }, values);
}

// Reads the first I values pair by pair, the last pair first; the first of a pair only when its
// second was read, the next pair in any case. An odd value out in front is read alone.
template <std::size_t I, class Tuple>
bool ReadPairs(lua_State* state, const char* label, Tuple& values) {
  if constexpr (I == 0) {
    return true;
  } else if constexpr (I == 1) {
    return ScriptPop(state, std::get<0>(values), label);
  } else {
    const bool pair = ScriptPop(state, std::get<I - 1>(values), label) &&
                      ScriptPop(state, std::get<I - 2>(values), label);
    return ReadPairs<I - 2>(state, label, values) && pair;
  }
}

}  // namespace component_detail

// Whether a failed read stops the operation: any read (strict), a value's read only (the
// address may resolve with an index's default), or none (the operation goes on with the
// readers' defaults whenever the component was found).
enum class ReadsE { kStrict, kValues, kDefaults };

namespace component_detail {

// Reads the values, then resolves the component (always, for its reports): null when it was not
// found, or when a read that the mode counts failed (missing indices would otherwise address
// object 0 of actor 0 of area 0). Declared inline: every row of the same kind, mode and values
// shares it, and as a call of its own it would add to the cost of each script call.
template <const auto& Kind, ReadsE Reads, class Tuple>
inline auto* ReadAndResolve(lua_State* state, const char* label, Tuple& values,
                            ScriptAddressC& address) {
  const bool read = ReadAll(state, label, values);
  auto* component = GetComponentSafe<Kind>(state, label, address);
  if constexpr (Reads == ReadsE::kStrict) {
    if (!address.indicesRead) component = nullptr;
  }
  if constexpr (Reads != ReadsE::kDefaults) {
    if (!read) component = nullptr;
  }
  return component;
}

// Whether an operation takes the call: it cannot be called with the values alone.
template <auto Operation, class Component, class Tuple>
inline constexpr bool kTakesCall = false;
template <auto Operation, class Component, class... Ts>
inline constexpr bool kTakesCall<Operation, Component, std::tuple<Ts...>> =
    !std::is_invocable_v<decltype(Operation), Component&, Ts&...>;

// The call is made only for an operation that takes it, so the others cost nothing more.
template <auto Operation, class Component, class Tuple>
decltype(auto) Apply(Component& component, const char* label, const ScriptAddressC& address,
                     Tuple& values) {
  if constexpr (kTakesCall<Operation, Component, Tuple>) {
    return std::apply(
        [&](auto&... v) -> decltype(auto) {
          return std::invoke(Operation, component, ScriptCallC{label, address}, v...);
        },
        values);
  } else {
    return std::apply(
        [&](auto&... v) -> decltype(auto) { return std::invoke(Operation, component, v...); },
        values);
  }
}

// An operation's ending as an action: a refusable one (answering bool) ends as it answered.
template <auto Operation, class Component, class Tuple>
int ApplyAsAction(Component& component, const char* label, const ScriptAddressC& address,
                  Tuple& values) {
  using Answer = decltype(Apply<Operation>(component, label, address, values));
  if constexpr (std::is_same_v<Answer, bool>) {
    return ActionResult(Apply<Operation>(component, label, address, values));
  } else {
    Apply<Operation>(component, label, address, values);
    return 0;
  }
}

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// A getter's results: an empty optional is the failure result.
template <class Result>
int PushAnswer(lua_State* state, const Result& result) {
  if constexpr (kIsOptional<Result>) {
    return result.has_value() ? Push(state, *result) : kScriptFailure;
  } else {
    return Push(state, result);
  }
}
}  // namespace component_detail

// ---- Actions -----------------------------------------------------------------------------------

template <const auto& Kind, auto Operation, ReadsE Reads, class... Values>
int ComponentActionBody(lua_State* state, const char* label) {
  auto values = component_detail::Initial<Values...>();
  ScriptAddressC address;
  auto* component = component_detail::ReadAndResolve<Kind, Reads>(state, label, values, address);
  if (component == nullptr) return kScriptFailure;
  return component_detail::ApplyAsAction<Operation>(*component, label, address, values);
}

// Operation(component, values...) when every value was read and the component found.
template <const auto& Kind, auto Operation, class... Values>
inline constexpr ScriptBodyFn ComponentAction =
    ComponentActionBody<Kind, Operation, ReadsE::kStrict, Values...>;

// Operation(component, values...) when every value was read; the address resolves with the
// defaults of indices it could not read.
template <const auto& Kind, auto Operation, class... Values>
inline constexpr ScriptBodyFn ComponentActionValues =
    ComponentActionBody<Kind, Operation, ReadsE::kValues, Values...>;

// Operation(component, values...) whenever the component was found, with the defaults of the
// values that could not be read.
template <const auto& Kind, auto Operation, class... Values>
inline constexpr ScriptBodyFn ComponentActionDefaults =
    ComponentActionBody<Kind, Operation, ReadsE::kDefaults, Values...>;

// ---- Getters -----------------------------------------------------------------------------------

template <const auto& Kind, auto Getter, ReadsE Reads, class... Values>
int ComponentGetterBody(lua_State* state, const char* label) {
  auto values = component_detail::Initial<Values...>();
  ScriptAddressC address;
  auto* component = component_detail::ReadAndResolve<Kind, Reads>(state, label, values, address);
  if (component == nullptr) return kScriptFailure;
  return component_detail::PushAnswer(
      state, component_detail::Apply<Getter>(*component, label, address, values));
}

// Pushes Getter(component, values...) (a number, boolean, string, Vector2, pair, tuple or list,
// or an optional of one).
template <const auto& Kind, auto Getter, class... Values>
inline constexpr ScriptBodyFn ComponentGetter =
    ComponentGetterBody<Kind, Getter, ReadsE::kStrict, Values...>;

template <const auto& Kind, auto Getter, class... Values>
inline constexpr ScriptBodyFn ComponentGetterDefaults =
    ComponentGetterBody<Kind, Getter, ReadsE::kDefaults, Values...>;

// Pushes Getter(component, values...) when every value was read; the address resolves with the
// defaults of indices it could not read.
template <const auto& Kind, auto Getter, class... Values>
inline constexpr ScriptBodyFn ComponentGetterValues =
    ComponentGetterBody<Kind, Getter, ReadsE::kValues, Values...>;

// ---- No-result bodies with the stack check -----------------------------------------------------

// Reads the values pair by pair, resolves the component under the row's label (kNoRetLabel),
// applies the operation and prints "STOP: top not equal to " when anything is left on the
// stack; nothing on success, the failure result otherwise.
template <const auto& Kind, auto Operation, class... Values>
int ComponentNoRetBody(lua_State* state, const char* label) {
  auto values = component_detail::Initial<Values...>();
  const bool read = component_detail::ReadPairs<sizeof...(Values)>(state, label, values);
  ScriptAddressC address;
  auto* component = GetComponentSafe<Kind>(state, label, address);
  const bool applied = component != nullptr && read && address.indicesRead;
  if (applied) component_detail::Apply<Operation>(*component, label, address, values);
  return NoResultWithStackCheck(state, applied);
}

template <const auto& Kind, auto Operation, class... Values>
inline constexpr ScriptBodyFn ComponentNoRet = ComponentNoRetBody<Kind, Operation, Values...>;

// ---- Adapters: argument shapes and field access ------------------------------------------------

// (x, y) handed on as one 2-vector.
template <auto Operation>
inline constexpr auto AsVector2 = [](auto& component, float x, float y) {
  return std::invoke(Operation, component, Vector2{x, y});
};

// (x, y) handed on as the point (x, y, 0, 1).
template <auto Operation>
inline constexpr auto AsPoint4 = [](auto& component, float x, float y) {
  return std::invoke(Operation, component, Vector4{x, y, 0.0f, 1.0f});
};

// (a, b, c) handed on as the 4-vector (a, b, c, 1).
template <auto Operation>
inline constexpr auto AsVector4 = [](auto& component, float a, float b, float c) {
  return std::invoke(Operation, component, Vector4{a, b, c, 1.0f});
};

// Two points (x1, y1, x2, y2) handed on as two 2-vectors.
template <auto Operation>
inline constexpr auto AsTwoVector2 = [](auto& component, float x1, float y1, float x2, float y2) {
  return std::invoke(Operation, component, Vector2{x1, y1}, Vector2{x2, y2});
};

// A value the component must not see unless `InRange(value)` (which reports otherwise): out of
// range, the operation is refused.
template <auto InRange, auto Operation>
inline constexpr auto RangeChecked = [](auto& component, const auto& value) {
  if (!InRange(value)) return false;
  std::invoke(Operation, component, value);
  return true;
};

// A field written directly: component.*Field = value.
template <auto Field>
inline constexpr auto Assign = [](auto& component, const auto& value) { component.*Field = value; };

// A field read directly.
template <auto Field>
inline constexpr auto FieldOf = [](const auto& component) { return component.*Field; };

// Of a getter answering a 4-vector, the first two components.
template <auto Getter>
inline constexpr auto XYOf = [](auto& component) {
  const Vector4 v = std::invoke(Getter, component);
  return Vector2{v.x, v.y};
};
