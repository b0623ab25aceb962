#pragma once
// One Lua 5.2 state: every area owns one, and every script file one of its own.
//
// Nothing here raises a Lua error of its own: files, chunks and calls run in protected mode and
// their failures are printed (console and error log) before the call returns. Only a failed
// call of a script function pauses the console, so a broken per-frame function stops the user
// once per call; errors while loading never pause.

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/type_name.h"

struct lua_State;
class ScriptHeapC;
typedef int (*lua_CFunction)(lua_State* state);

class ScriptVmC {
 public:
  void Initialize();
  void Release();

  bool DoFile(const std::string& path);
  // Why the last DoFile failed (Lua's message: the file that cannot be opened, the syntax error,
  // the error raised); empty after one that ran.
  const std::string& GetFileError() const { return fileError_; }
  void DoString(const std::string& text);

  // Binds a native function to a global; a name bound before is reported and bound again.
  void RegisterFunction(lua_CFunction function, const std::string& name);
  // The same, with one light userdata the function reads as its first upvalue.
  void RegisterFunction(lua_CFunction function, const std::string& name, void* upvalue);

  // Call of a global function: LuaSetFunction, then the pushes, then CallFunction. A count of
  // -1 passes the arguments pushed through the wrapper since the last call.
  void LuaSetFunction(const std::string& name);
  void PushNumber(double value);
  void PushInteger(int value);
  void PushString(const std::string& text);
  void PushIntVector(const std::vector<int>& values);
  // One table: each key (a number) holds its integer list as an array.
  void PushIntVectorTable(const std::vector<std::pair<int, std::vector<int>>>& entries);
  void CallFunction(int count);

  bool HasGlobal(const std::string& name);
  std::string GetGlobalString(const std::string& name, bool& found);
  int GetTop();
  lua_State* GetVm();

  int PushedArgumentCount() const { return pushedCount_; }
  const std::unordered_set<std::string>& RegisteredNames() const { return registeredNames_; }

 private:
  // False (after the null-state line) when there is no state to work on.
  bool HasState() const;

  lua_State* state_ = nullptr;
  // The state's own memory; it outlives the state, since lua_close frees through it.
  ScriptHeapC* heap_ = nullptr;
  int pushedCount_ = 0;
  std::unordered_set<std::string> registeredNames_;
  std::string fileError_;
};

VP_CLASS_NAME(ScriptVmC)

// Prints and empties the stack of the current frame after a failure with Lua result `code`.
void ReportLuaErrors(lua_State* state, ScriptVmC* wrapper, int code);
int LuaPanicHandler(lua_State* state);
void RegisterPrintFunctions(ScriptVmC* wrapper, lua_State* state);
void RunEmptyScriptChunk(ScriptVmC& wrapper);

// The Lua globals "Print" and "PrintLn": console and error log, nothing between the values.
namespace LuaFunc {
int LuaPrint(lua_State* state);
}
int LuaPrintLn(lua_State* state);

// Typed readers of globals. The result starts as the default and is replaced only when the
// value is read; a missing global reads as nil and fails. With a found flag, a failed read is
// also reported by name. The value of a failed read stays on the stack.
template <class T>
T GetGlobalValue(lua_State* state, const std::string& name, bool* found = nullptr);
template <class T>
T GetGlobalValue(lua_State* state, const std::string& name, const T& defaultValue,
                 bool* found = nullptr);
template <class T>
T GetGlobalValue(ScriptVmC& wrapper, const std::string& name, bool* found = nullptr);

template <>
bool GetGlobalValue<bool>(lua_State* state, const std::string& name, bool* found);
template <>
float GetGlobalValue<float>(lua_State* state, const std::string& name, const float& defaultValue,
                            bool* found);
template <>
std::string GetGlobalValue<std::string>(lua_State* state, const std::string& name,
                                        const std::string& defaultValue, bool* found);
template <>
bool GetGlobalValue<bool>(ScriptVmC& wrapper, const std::string& name, bool* found);
template <>
float GetGlobalValue<float>(ScriptVmC& wrapper, const std::string& name, bool* found);

// Opens LuaFileSystem as the global "lfs", with the engine's "get_file_hidden" in its table.
void OpenLfsInVm(ScriptVmC& wrapper);
