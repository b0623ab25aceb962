/*
 * Owns one Lua state and its ScriptHeapC, and gives the engine a small call protocol on top of
 * them. Initialize builds the state, libraries, engine module path and print functions; Release
 * closes the state before freeing the heap. A call is LuaSetFunction pushing the callee, Push*
 * methods adding arguments while pushedCount_ counts them, then CallFunction running them
 * protected and resetting the count. Failures are reported by emptying the stack into the error
 * output.
 */
#include "host/script_vm.h"
#include "foundation/path.h"

#include <lua.hpp>

#include <iostream>

#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "host/engine_paths.h"
#include "host/loaded_scripts.h"
#include "host/lua_globals.h"
#include "host/script_args.h"
#include "host/script_heap.h"
#include "platform/os/console.h"

namespace {

// Console banner CallFunction prints for a failed pcall; other codes get none.
const char* CallFailureLabel(int result) {
  switch (result) {
    case LUA_ERRRUN: return "LUA RUNTIME ERROR!";
    case LUA_ERRMEM: return "LUA MEMORY ALLOCATION ERROR!";
    case LUA_ERRERR: return "LUA ERROR FOR ERROR CHECKING.... FAIL.... LUA_ERRERR!";
    default: return nullptr;
  }
}

// First line of a ReportLuaErrors report; null for codes without a kind, so only the stack dump
// follows.
const char* ErrorKindLine(int code) {
  switch (code) {
    case LUA_ERRRUN: return "run error";
    case LUA_ERRMEM: return "memory error";
    case LUA_ERRERR:
      return "yo dawg I heard you like errors so I put an error in your error handler";
    default: return nullptr;
  }
}

// Lua modules that ship with the engine (require("vorpane")) are found from every project
// without copying: the engine's content folder is searched after the project's own paths.
void AddEngineModulePath(lua_State* state) {
  const std::string content = EngineContentDirectory();
  if (content.empty()) return;  // neither installed nor beside its sources: nothing to add
  const std::string lua = content + "/lua/";
  lua_getglobal(state, "package");
  if (lua_istable(state, -1)) {
    lua_getfield(state, -1, "path");
    const char* path = lua_tostring(state, -1);
    // Example: with content "/e" the path gains ";/e/lua/?.lua;/e/lua/?/init.lua", keeping a
    // missing path as an empty prefix.
    const std::string joined =
        std::string(path != nullptr ? path : "") + ";" + lua + "?.lua;" + lua + "?/init.lua";
    lua_pop(state, 1);
    lua_pushstring(state, joined.c_str());
    lua_setfield(state, -2, "path");
  }
  // Pops package, or whatever non-table value stood in its place.
  lua_pop(state, 1);
}

}  // namespace

// Reports on every call without a state, so each failed use writes its own error line.
bool ScriptVmC::HasState() const {
  if (state_ != nullptr) return true;
  WriteErrorLine("ERROR: calling lua script when lua state was NULL");
  return false;
}

void ScriptVmC::Initialize() {
  if (state_ != nullptr) {
    std::cout << "\t\tERROR: lua VM is already initialized!" << std::endl;
    return;
  }
  // The heap must exist before the state, since lua_newstate allocates through it.
  heap_ = new ScriptHeapC;
  state_ = lua_newstate(ScriptHeapC::Allocate, heap_);
  // Out of memory: the wrapper stays without a state and every use says so.
  if (state_ == nullptr) {
    delete heap_;
    heap_ = nullptr;
    return;
  }
  luaL_openlibs(state_);
  AddEngineModulePath(state_);
  RegisterPrintFunctions(this, state_);
  // Installed last; earlier failures in this function would not reach the handler.
  lua_atpanic(state_, LuaPanicHandler);
}

void ScriptVmC::Release() {
  if (state_ == nullptr) {
    std::cout << "\t\tERROR: lua VM is already released or never existed!" << std::endl;
    return;
  }
  // Must precede deleting the heap, because closing frees every block through
  // ScriptHeapC::Allocate.
  lua_close(state_);
  state_ = nullptr;
  delete heap_;
  heap_ = nullptr;
}

bool ScriptVmC::DoFile(const std::string& path) {
  if (!HasState()) return false;
  // The path is noted before loading, so files that fail to load are noted too.
  NoteLoadedScript(ToOpenPath(path));
  int result = luaL_loadfilex(state_, ToOpenPath(path).c_str(), nullptr);
  if (result == LUA_OK) result = lua_pcall(state_, 0, LUA_MULTRET, 0);
  // Cleared only after the run, so a success empties the previous error and a failure replaces it.
  fileError_.clear();
  if (result == LUA_OK) return true;
  // The message is copied first because ReportLuaErrors pops the whole stack.
  if (lua_gettop(state_) > 0) fileError_ = LuaValueText(state_, -1);
  // Passes 1 rather than the result: nonzero, so the stack is dumped, but ErrorKindLine has no
  // kind for it.
  ReportLuaErrors(state_, this, 1);
  return false;
}

void ScriptVmC::DoString(const std::string& text) {
  if (!HasState()) return;
  // The text itself serves as the chunk name in error messages.
  int result = luaL_loadbuffer(state_, text.data(), text.size(), text.c_str());
  if (result == LUA_OK) result = lua_pcall(state_, 0, LUA_MULTRET, 0);
  if (result != LUA_OK) ReportLuaErrors(state_, this, 1);
}

void ScriptVmC::RegisterFunction(lua_CFunction function, const std::string& name) {
  RegisterFunction(function, name, nullptr);
}

void ScriptVmC::RegisterFunction(lua_CFunction function, const std::string& name, void* upvalue) {
  if (!HasState()) return;
  // A duplicate is reported but still registered, replacing the earlier global.
  if (registeredNames_.count(name) != 0) {
    WriteErrorLine("ERROR: already registered function by name: ", name);
  }
  registeredNames_.insert(name);
  if (upvalue == nullptr) {
    lua_pushcfunction(state_, function);
  } else {
    // The pointer becomes upvalue 1 of the closure, read by the function through its upvalue
    // index.
    lua_pushlightuserdata(state_, upvalue);
    lua_pushcclosure(state_, function, 1);
  }
  AssignGlobalProtected(state_, name);
}

void ScriptVmC::LuaSetFunction(const std::string& name) {
  if (!HasState()) return;
  PushGlobalProtected(state_, name);
  // The callee is not counted in pushedCount_, since CallFunction adds one for it.
  if (lua_isfunction(state_, -1)) return;
  // The value stays as the callee, so the call fails in Lua and is reported there too.
  ReportError(VP_METHOD("ScriptVmC::LuaSetFunction"),
              " called ScriptVmC::LuaSetFunction with string: ", name,
              ". No function was found by that name");
}

void ScriptVmC::PushNumber(double value) {
  if (!HasState()) return;
  lua_pushnumber(state_, value);
  ++pushedCount_;
}

void ScriptVmC::PushInteger(int value) {
  if (!HasState()) return;
  // Integers go to Lua as lua_Number, the same as PushNumber.
  lua_pushnumber(state_, value);
  ++pushedCount_;
}

void ScriptVmC::PushString(const std::string& text) {
  if (!HasState()) return;
  ::PushString(state_, text);
  ++pushedCount_;
}

void ScriptVmC::PushIntVector(const std::vector<int>& values) {
  if (!HasState()) return;
  lua_createtable(state_, static_cast<int>(values.size()), 0);
  int key = 0;
  for (int value : values) {
    lua_pushnumber(state_, value);
    // Array keys run 1 to n in vector order.
    lua_rawseti(state_, -2, ++key);
  }
  ++pushedCount_;
}

void ScriptVmC::PushIntVectorTable(const std::vector<std::pair<int, std::vector<int>>>& entries) {
  if (!HasState()) return;
  lua_createtable(state_, 0, static_cast<int>(entries.size()));
  for (const auto& [key, values] : entries) {
    lua_pushnumber(state_, key);
    lua_createtable(state_, static_cast<int>(values.size()), 0);
    int index = 0;
    for (int value : values) {
      lua_pushnumber(state_, value);
      lua_rawseti(state_, -2, ++index);
    }
    // Pops the key and its array, storing them in the outer table at -3.
    lua_rawset(state_, -3);
  }
  ++pushedCount_;
}

void ScriptVmC::CallFunction(int count) {
  if (!HasState()) return;
  // -1 means "every argument pushed through this wrapper since the last call".
  if (count == -1) count = pushedCount_;
  const int top = lua_gettop(state_);
  // Example: count 2 with top 4 is reported, yet the call still runs with index 2 as callee,
  // leaving index 1 in place.
  if (top != count + 1) WriteErrorLine("ERROR: stack mismatch");
  // Fewer values than the callee and its arguments: calling would read below the frame.
  if (count < 0 || top < count + 1) {
    pushedCount_ = 0;
    return;
  }
  // All results are discarded; on failure, ReportLuaErrors empties the stack.
  const int result = lua_pcall(state_, count, 0, 0);
  if (result != LUA_OK) {
    if (const char* label = CallFailureLabel(result)) std::cout << label << std::endl;
    ReportLuaErrors(state_, this, result);
    os::PauseForUser();
  }
  // Reset in every case past HasState, so the next call counts from zero.
  pushedCount_ = 0;
}

bool ScriptVmC::HasGlobal(const std::string& name) {
  if (!HasState()) return false;
  PushGlobalProtected(state_, name);
  // Only nil counts as absent, so a global set to false is present.
  const bool present = !lua_isnil(state_, -1);
  lua_pop(state_, 1);
  return present;
}

std::string ScriptVmC::GetGlobalString(const std::string& name, bool& found) {
  if (!HasState()) {
    found = false;
    return std::string();
  }
  // The empty string is the default when the global is missing or is not a string.
  return GetGlobalValue<std::string>(state_, name, std::string(), &found);
}

int ScriptVmC::GetTop() {
  if (!HasState()) return 0;
  return lua_gettop(state_);
}

lua_State* ScriptVmC::GetVm() {
  if (!HasState()) {
    ReportError(VP_METHOD("ScriptVmC::GetVm"), " cannot access NULL luaVM in ScriptVmC::GetVm()");
  }
  // Returns null after reporting, so callers must still test the result.
  return state_;
}

// ---- Error reports ---------------------------------------------------------------------------

void ReportLuaErrors(lua_State* state, ScriptVmC* /*wrapper*/, int code) {
  gDebugStream << "reporting lua errors" << LineEnd;
  // With code 0 the stack is left untouched; otherwise every value is popped top first.
  if (code != 0) {
    if (const char* kind = ErrorKindLine(code)) WriteUncountedErrorLine(kind);
    while (lua_gettop(state) > 0) {
      WriteUncountedErrorLine("-LUA ERROR- ");
      WriteUncountedErrorLine(LuaValueText(state, -1));
      lua_pop(state, 1);
    }
  }
  gDebugStream << "end reporting lua errors" << LineEnd;
}

int LuaPanicHandler(lua_State* state) {
  std::cout << "PANIC:" << std::endl;
  while (lua_gettop(state) > 0) {
    std::cout << "-LUA ERROR- " << LuaValueText(state, -1) << std::endl;
    lua_pop(state, 1);
  }
  os::PauseForUser();
  // Returning hands control back to Lua, which then aborts the process.
  return 0;
}

// ---- Print and PrintLn -----------------------------------------------------------------------

namespace {

// Writes every argument, first to last, to the console and the error log, emptying the stack.
void PrintArguments(lua_State* state) {
  long count = 0;
  while (lua_gettop(state) > 0) {
    // lua_isnumber also accepts numeric strings, so the string "007" prints as 7.
    if (lua_isnumber(state, 1)) {
      const double value = lua_tonumber(state, 1);
      std::cout << value;
      AppendToErrorLog(value);
    } else if (lua_isboolean(state, 1)) {
      // Booleans print as 1 or 0, not as true or false.
      const int digit = lua_toboolean(state, 1) ? 1 : 0;
      std::cout << digit;
      AppendToErrorLog(digit);
    } else if (lua_type(state, 1) == LUA_TSTRING) {
      std::size_t length = 0;
      const char* text = lua_tolstring(state, 1, &length);
      const std::string value(text, length);
      std::cout << value;
      AppendToErrorLog(value);
    } else {
      // Values of other types are reported yet still removed below, so the loop ends.
      ReportError(VP_METHOD("LuaFunc::LuaPrint"),
                  " unrecognized output type when callling LuaPrint() from Lua!");
    }
    lua_remove(state, 1);
    // Past 100000 arguments, every further argument writes another report.
    if (++count > 100000) WriteErrorLine("ERROR: sanity check fained in ", "LuaFunc::LuaPrint");
  }
}

}  // namespace

int LuaFunc::LuaPrint(lua_State* state) {
  PrintArguments(state);
  return 0;
}

int LuaPrintLn(lua_State* state) {
  PrintArguments(state);
  // The newline goes to the console only, not to the error log.
  std::cout << std::endl;
  return 0;
}

void RegisterPrintFunctions(ScriptVmC* /*wrapper*/, lua_State* state) {
  // Registered directly, bypassing RegisterFunction, so these names are not in registeredNames_.
  lua_register(state, "Print", LuaFunc::LuaPrint);
  lua_register(state, "PrintLn", LuaPrintLn);
}

void RunEmptyScriptChunk(ScriptVmC& wrapper) { wrapper.DoString(""); }

// ---- Global readers --------------------------------------------------------------------------

namespace {

// The reader pops the global on success and gets an empty caller label. The error line is written
// only when a found pointer is given, so callers passing null get the default silently.
template <class T, class Reader>
T ReadGlobal(lua_State* state, const std::string& name, T result, bool* found, Reader reader) {
  PushGlobalProtected(state, name);
  T value = result;
  if (reader(state, value, "")) {
    if (found != nullptr) *found = true;
    return value;
  }
  if (found != nullptr) {
    WriteErrorLine("ERROR: coult not load variable: ", name);
    *found = false;
  }
  return result;
}

template <class T>
T NoState(bool* found, T result) {
  if (found != nullptr) *found = false;
  return result;
}

}  // namespace

template <>
bool GetGlobalValue<bool>(lua_State* state, const std::string& name, bool* found) {
  // This overload has no default parameter; a missing or non-boolean global yields false.
  return ReadGlobal(state, name, false, found, PopBool);
}

template <>
float GetGlobalValue<float>(lua_State* state, const std::string& name, const float& defaultValue,
                            bool* found) {
  return ReadGlobal(state, name, defaultValue, found, PopFloat);
}

template <>
std::string GetGlobalValue<std::string>(lua_State* state, const std::string& name,
                                        const std::string& defaultValue, bool* found) {
  return ReadGlobal(state, name, defaultValue, found, PopString);
}

template <>
bool GetGlobalValue<bool>(ScriptVmC& wrapper, const std::string& name, bool* found) {
  lua_State* state = wrapper.GetVm();
  // GetVm has already reported the missing state.
  if (state == nullptr) return NoState(found, false);
  return GetGlobalValue<bool>(state, name, found);
}

template <>
float GetGlobalValue<float>(ScriptVmC& wrapper, const std::string& name, bool* found) {
  lua_State* state = wrapper.GetVm();
  if (state == nullptr) return NoState(found, 0.0f);
  // The wrapper form has no default parameter and falls back to 0.0f.
  return GetGlobalValue<float>(state, name, 0.0f, found);
}
