#pragma once
// The full userdata that the libraries hand to scripts (graphs, curves, navigation paths,
// simulation proxies), and how they are recognised when a script hands one back.
//
// A metatable proves nothing: its name is free for any script to give its own userdata
// (CppCreateSimProxy takes one), and debug.setmetatable puts any metatable on any value. So every
// such userdata begins with a tag that only the engine writes, the address of its kind, and is
// taken back only when that tag and its exact size match; the object follows the tag. A value
// that fails the test is never read as the kind, whatever it is: another kind, a file of the io
// library, a light userdata. Its finaliser, shared by every kind, runs the kind's release once
// and clears the tag, so a finaliser a script calls by hand leaves nothing to release twice.
//
// The metatable names of the engine's kinds, and every name the registry already holds for
// something else (the io and file-system libraries' metatables), are never given to userdata that
// scripts name.

#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/stream_line.h"

struct ScriptUserDataKindC {
  const char* metatable;          // the registry name its userdata get; "" when the script names it
  const char* failure;            // printed, followed by the label, when an argument is not one
  std::size_t size;               // of the object after the tag
  void (*release)(void* object);  // run by the finaliser; null when there is nothing to release
};

// A kind for objects of type T. Lua aligns userdata memory for pointers and doubles, and the
// object follows a pointer-sized tag, so it may ask no more than that.
template <class T>
constexpr ScriptUserDataKindC MakeScriptUserDataKind(const char* metatable, const char* failure,
                                                     void (*release)(void*) = nullptr) {
  static_assert(alignof(T) <= alignof(void*), "the object after the tag is only pointer-aligned");
  return {metatable, failure, sizeof(T), release};
}

// Every kind the libraries make, each defined in its library's file. A new kind joins this list
// and the table of kinds in userdata.cpp, which the finaliser and the reserved names read.
extern const ScriptUserDataKindC kGraphUserData;
extern const ScriptUserDataKindC kCurveUserData;
extern const ScriptUserDataKindC kNavPathUserData;
extern const ScriptUserDataKindC kSimProxyUserData;

// Pushes a userdata of the kind with the kind's own metatable (made, and announced, on first use)
// and returns the memory of its object, for the caller to construct an object of the kind's type
// in.
void* NewScriptUserData(lua_State* state, const ScriptUserDataKindC& kind);

// The same for a kind whose metatable the script names; an empty name gives none. Null, with
// nothing pushed, when the name belongs to the engine.
void* NewScriptUserData(lua_State* state, const ScriptUserDataKindC& kind,
                        const std::string& metatable);

// The object of the value at `index` when it is a live userdata of the kind, else null. Silent.
void* TestScriptUserData(lua_State* state, int index, const ScriptUserDataKindC& kind);

// Pops a userdata of that kind. Anything else fails: a non-userdata gets the reader's report, a
// userdata of another kind (or none of the engine's) is reported and stays on the stack; then
// the kind's failure line is printed and the result is null.
void* PopScriptUserData(lua_State* state, const ScriptUserDataKindC& kind, const char* label);

template <class T>
T* PopScriptUserData(lua_State* state, const ScriptUserDataKindC& kind, const char* label) {
  return static_cast<T*>(PopScriptUserData(state, kind, label));
}

// ---- As a kind of the binding kit ------------------------------------------------------------

// What a function addresses when its first argument is a userdata of `Data` holding a T: the
// kit's templates (script_api/component_binding.h) take it as they take a component kind, so a
// row names its operation on the object and needs no body. `Live`, when given, is a member of T
// (a bool field or a function answering bool) that is false once the script released the object
// inside a userdata it still holds: such an object is refused with the kind's failure line, as a
// value of another kind is.
template <class T, const ScriptUserDataKindC& Data, auto Live = nullptr>
struct UserDataLookupC {
  // The object of the userdata on top, popped; null after the reports.
  static T* Pop(lua_State* state, const char* label) {
    T* object = PopScriptUserData<T>(state, Data, label);
    if constexpr (Live != nullptr) {
      if (object != nullptr && !std::invoke(Live, *object)) {
        WriteErrorLine(Data.failure, label);
        return nullptr;
      }
    }
    return object;
  }

  // The kit's lookup: a userdata carries no indices, so the address is left as it is.
  template <class Address>
  static T* Resolve(lua_State* state, const char* label, Address&) {
    return Pop(state, label);
  }
};

// A further userdata argument of a lookup's kind, read by the kit's readers like a number: the
// object, or null after the lookup's reports (the read then fails).
template <class Lookup>
struct UserDataArgC {
  decltype(Lookup::Pop(nullptr, nullptr)) object = nullptr;
};

template <class Lookup>
bool ScriptPop(lua_State* state, UserDataArgC<Lookup>& arg, const char* label) {
  arg.object = Lookup::Pop(state, label);
  return arg.object != nullptr;
}
