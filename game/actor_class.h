#pragma once
// How a native actor class reaches the scripts. Each class lists its script methods once, as a
// constant table of rows (ActorMethodTable: the twelve common methods, then its own); one
// registration turns any such table into the class's "lib_" + type name table in an area's Lua
// state, and the game's sweep test walks the same rows.
//
// A row is generated from the method it calls: the argument types of the method decide the
// readers and the type names the scripts' class generator receives (a Vector2 is one argument
// read as x, y and declared "number", "number"), the result type decides the result count and
// the glue family. Methods without results run through LuaFuncNoRet (the number 0 on failure),
// methods with results through LuaCallFunc (nothing on failure). Either glue reads its
// arguments, then finds the extension through the validating look-up, and calls the method
// only when both worked: an actor of another class, a released actor or a bad index is refused
// there, never cast to the wrong class.

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/config.h"
#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/vector.h"
#include "host/script_args.h"
#include "host/script_class.h"
#include "script_api/binding.h"
#include "world/actor.h"
#include "world/extensions.h"

class ScriptVmC;

// What one method argument is declared as; each selects its reader.
enum class ActorArgumentE { kNumber, kVector, kInteger, kNonnegativeInteger };

struct ActorMethodC {
  const char* name;  // the bare method name: the script calls "Cpp" + name
  lua_CFunction glue;
  int resultCount;
  std::span<const ActorArgumentE> arguments;  // one entry per method argument, in order
  const char* summary = nullptr;  // its line in the script API reference, units included
};

// A class as the scripts see it: its type name and its method table.
struct ActorClassC {
  const char* typeName;
  std::span<const ActorMethodC> methods;
};

// Binds the rows in order (a later row under a taken name replaces the earlier one), publishes
// the table for the extension's type name and drops it.
void RegisterActorScriptClass(const ActorExtC& extension, ScriptVmC* vm,
                              std::span<const ActorMethodC> methods);

// Stores one row in the method table, with its arguments' type names joined in order.
void BindScriptMethod(const ActorMethodC& method, ScriptMethodTableC& table);

// The reference's section on the classes' "lib_" methods (Markdown), appended to the script API
// reference by the `script_api_docs` target.
std::string ActorClassReference(std::span<const ActorClassC* const> classes);

// Reports an actor without an extension under "GetActorExtCastSafe"; the reference is null.
RefC<ActorExtC> GetActorExtension(const HandleC<ActorC>& actor, const char* caller,
                                  const ScriptAddressC& address);

// Reads actIndex and envIndex, resolves the actor and casts its extension to T. Null after the
// report of the step that failed.
template <class T>
RefC<T> GetActorExtCastSafe(lua_State* state, const char* caller) {
  ScriptAddressC address;
  const HandleC<ActorC> actor = GetActorSafe(state, caller, address);
  if (!actor.IsValid()) {
    ReportError(VP_METHOD("GetActorExtCastSafe"),
                " actor accessed was not valid in call to: ", caller,
                " envIndex: ", address.envIndex, " actIndex: ", address.actIndex);
    return RefC<T>();
  }
  return GetActorExtension(actor, caller, address).template Cast<T>();
}

namespace actor_class_detail {

template <class F>
struct MethodTraitsC;
template <class R, class C, class... As>
struct MethodTraitsC<R (C::*)(As...)> {
  using Result = R;
  using Arguments = std::tuple<std::decay_t<As>...>;
};
template <class R, class C, class... As>
struct MethodTraitsC<R (*)(C&, As...)> {
  using Result = R;
  using Arguments = std::tuple<std::decay_t<As>...>;
};

template <class A>
constexpr ActorArgumentE ArgumentOf() {
  if constexpr (std::is_same_v<A, Vector2>)
    return ActorArgumentE::kVector;
  else if constexpr (std::is_same_v<A, int>)
    return ActorArgumentE::kInteger;
  else if constexpr (std::is_same_v<A, unsigned int>)
    return ActorArgumentE::kNonnegativeInteger;
  else {
    static_assert(std::is_floating_point_v<A>, "an actor method argument must be a number");
    return ActorArgumentE::kNumber;
  }
}

template <class Tuple>
struct ArgumentListC;
template <class... As>
struct ArgumentListC<std::tuple<As...>> {
  static constexpr std::array<ActorArgumentE, sizeof...(As)> kList{ArgumentOf<As>()...};
};

template <class R>
constexpr int ResultCountOf() {
  if constexpr (std::is_void_v<R>)
    return 0;
  else if constexpr (std::is_same_v<R, Vector2> || std::is_same_v<R, std::pair<int, int>>)
    return 2;
  else
    return 1;
}

// Every argument is attempted, the last first; a vector's x is read only when its y was.
template <class Tuple>
bool ReadArguments(lua_State* state, const char* caller, Tuple& values) {
  return std::apply([&](auto&... value) { return ReadArgs(state, caller, value...); }, values);
}

// The glue's labels: both report under them, whatever the method.
inline constexpr const char* kCallFuncLabel = "LuaCallFunc";

// Reads the method's arguments, then the actor, and calls the method when both worked; nothing
// on success (after the stack check), the failure result otherwise.
template <class T, auto Method>
int FuncNoRetBody(lua_State* state, const char* label) {
  typename MethodTraitsC<decltype(Method)>::Arguments values{};
  const bool read = ReadArguments(state, label, values);
  const RefC<T> extension = GetActorExtCastSafe<T>(state, label);
  const bool applied = read && !extension.IsNull();
  if (applied) {
    std::apply([&](auto&... value) { std::invoke(Method, *extension, value...); }, values);
  }
  return NoResultWithStackCheck(state, applied);
}

// As FuncNoRetBody, pushing the method's results.
template <class T, auto Method>
int CallFuncBody(lua_State* state, const char* label) {
  typename MethodTraitsC<decltype(Method)>::Arguments values{};
  const bool read = ReadArguments(state, label, values);
  const RefC<T> extension = GetActorExtCastSafe<T>(state, label);
  if (!read || extension.IsNull()) return kScriptFailure;
  const int count = PushValue(
      state, std::apply([&](auto&... value) { return std::invoke(Method, *extension, value...); },
                        values));
  CheckStackTop(state, count);
  return count;
}

// The glue of methods without results: an action (the number 0 on failure).
template <class T, auto Method>
int LuaFuncNoRet(lua_State* state) {
  return CallScriptBody<FuncNoRetBody<T, Method>, ScriptFamilyE::kAction>(state, kNoRetLabel);
}

// The glue of methods with results: a getter (nothing on failure).
template <class T, auto Method>
int LuaCallFunc(lua_State* state) {
  return CallScriptBody<CallFuncBody<T, Method>, ScriptFamilyE::kGetter>(state, kCallFuncLabel);
}

// The setters of the common methods take their pair as one vector argument.
inline void SetPositionPair(ActorExtC& extension, Vector2 p) { extension.SetPosition(p.x, p.y); }
inline void SetScalePair(ActorExtC& extension, Vector2 p) { extension.SetScale(p.x, p.y); }
inline void SetOffsetPair(ActorExtC& extension, Vector2 p) { extension.SetOffset(p.x, p.y); }

}  // namespace actor_class_detail

// The row of one script method of class T calling Method (a member of T or of its base, or a
// function taking a T& first).
template <class T, auto Method>
constexpr ActorMethodC ActorMethod(const char* name, const char* summary) {
  using namespace actor_class_detail;
  using Traits = MethodTraitsC<decltype(Method)>;
  constexpr int results = ResultCountOf<typename Traits::Result>();
  lua_CFunction glue = nullptr;
  if constexpr (results == 0)
    glue = &LuaFuncNoRet<T, Method>;
  else
    glue = &LuaCallFunc<T, Method>;
  return {name, glue, results, ArgumentListC<typename Traits::Arguments>::kList, summary};
}

// A game class as the scripts see it, read from its method table: Derived names its kTypeName
// and its kMethods (an ActorMethodTable), and gets here its construction under that name, its
// clone, its registration and its description for the reference. Base is the engine class it
// extends; its constructor takes the type name first, then `args`.
template <class Derived, class Base>
class ScriptedActorC : public Base {
 public:
  template <class... Args>
  explicit ScriptedActorC(const Args&... args) : Base(Derived::kTypeName, args...) {}

  RefC<ActorExtC> Clone() override { return RefC<ActorExtC>(new Derived()); }
  void RegisterScriptMethods(ScriptVmC* vm) override {
    RegisterActorScriptClass(*this, vm, Derived::kMethods);
  }

  inline static const ActorClassC kScriptClass{Derived::kTypeName, Derived::kMethods};
};

// How many common methods open every class's table.
inline constexpr std::size_t kCommonActorMethods = 12;

// Class T's method table: the twelve common methods in their order, then its own rows.
template <class T, class... Own>
constexpr std::array<ActorMethodC, kCommonActorMethods + sizeof...(Own)> ActorMethodTable(
    Own... own) {
  using namespace actor_class_detail;
  return {
      ActorMethod<T, &ActorExtC::GetPosition>(
          "GetPosition",
          "Answers the actor's position in world units, as its class keeps it (most classes: "
          "their first object's)."),
      ActorMethod<T, &ActorExtC::GetRotation>(
          "GetRotation", "Answers the actor's rotation in radians, as its class keeps it."),
      ActorMethod<T, &ActorExtC::GetScale>(
          "GetScale", "Answers the actor's scale (x, y), as its class keeps it."),
      ActorMethod<T, &ActorExtC::GetOffset>(
          "GetOffset", "Answers the actor's offset (x, y) in world units, as its class keeps it."),
      ActorMethod<T, &ActorExtC::StaticUpdate>(
          "StaticUpdate",
          "Runs the class's update that needs no time step (most classes do nothing)."),
      ActorMethod<T, &SetPositionPair>(
          "SetPosition", "Moves the actor to (x, y) world units, as its class places itself."),
      ActorMethod<T, &ActorExtC::SetRotation>(
          "SetRotation", "Turns the actor to the given angle in radians, counter-clockwise."),
      ActorMethod<T, &SetScalePair>("SetScale", "Sets the actor's scale (x, y)."),
      ActorMethod<T, &SetOffsetPair>("SetOffset", "Sets the actor's offset (x, y) in world units."),
      ActorMethod<T, &ActorExtC::Stabilize>(
          "Stabilize", "Asks the actor to settle its state (most classes do nothing)."),
      ActorMethod<T, &ActorExtC::Initialize>(
          "Initialize",
          "Lets the actor set itself up once its objects exist; call it after creating them."),
      ActorMethod<T, &ActorExtC::SyncProperties>(
          "SyncProperties",
          "Asks the actor to copy its properties to its components (most classes do nothing)."),
      own...};
}
