/*
 * Turns a table of native method descriptions into a Lua library table and hands it to the script
 * function "_DeclareCppExtActors" along with per-method argument type lists and result counts.
 * GenerateScriptClass renames the methods, publishes the library, pushes the callee and five
 * arguments, and calls once.
 */
#include "host/script_class.h"

#include <lua.hpp>

#include <iostream>

#include "foundation/streams.h"
#include "host/lua_globals.h"
#include "host/script_vm.h"

namespace {

void PublishLibraryTable(lua_State* state, const std::string& libraryName,
                         const ScriptMethodTableC& methods) {
  lua_createtable(state, 0, static_cast<int>(methods.size()));
  // Library keys are the prefixed function names, such as "CppMove" for method "Move".
  for (const auto& [method, desc] : methods) {
    lua_pushcfunction(state, desc.glue);
    lua_setfield(state, -2, desc.functionName.c_str());
  }
  AssignGlobalProtected(state, libraryName);
}

void PushArgumentTypes(lua_State* state, const ScriptMethodTableC& methods) {
  lua_createtable(state, 0, static_cast<int>(methods.size()));
  for (const auto& [method, desc] : methods) {
    // PushStringVector fills this array table and leaves it on top, so setfield stores it under
    // the unprefixed method name.
    lua_createtable(state, static_cast<int>(desc.argumentTypes.size()), 0);
    PushStringVector(state, desc.argumentTypes);
    lua_setfield(state, -2, method.c_str());
  }
}

void PushResultCounts(lua_State* state, const ScriptMethodTableC& methods) {
  lua_createtable(state, 0, static_cast<int>(methods.size()));
  for (const auto& [method, desc] : methods) {
    lua_pushnumber(state, desc.resultCount);
    lua_setfield(state, -2, method.c_str());
  }
}

}  // namespace

void GenerateScriptClass(const std::string& typeName, ScriptVmC& wrapper,
                         ScriptMethodTableC& methods) {
  lua_State* state = wrapper.GetVm();
  if (state == nullptr) return;
  gDebugStream << lua_gettop(state) << LineEnd;
  if (methods.empty()) {
    gWarningStream << "WARNING: no functions to register, class generation will be abstract"
                   << LineEnd;
  }
  // This edits the caller's table in place, so a second call on the same table would yield
  // "CppCppMove".
  for (auto& entry : methods) entry.second.functionName = "Cpp" + entry.second.functionName;

  const std::string libraryName = "lib_" + typeName;
  gDebugStream << "DEBUG: registering lib table: " << libraryName << LineEnd;
  PublishLibraryTable(state, libraryName, methods);

  wrapper.LuaSetFunction("_DeclareCppExtActors");
  wrapper.PushString(typeName);
  wrapper.PushString(libraryName);
  // The two tables go straight onto the state, uncounted: the call below passes 5 itself.
  PushArgumentTypes(state, methods);
  PushResultCounts(state, methods);
  // The fifth argument is an empty string.
  wrapper.PushString("");
  gDebugStream << "DEBUG: done registering: " << typeName << LineEnd;
  // CallFunction expects exactly the callee plus five values on the stack; anything already below
  // them triggers a "stack mismatch" report.
  wrapper.CallFunction(5);
  std::cout << lua_gettop(state) << std::endl;
}
