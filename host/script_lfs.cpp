// LuaFileSystem in a script state, plus the engine's own "get_file_hidden".

#include <lua.hpp>
#include "foundation/path.h"
#include <lfs.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/stream_line.h"
#include "host/script_args.h"
#include "host/script_vm.h"

namespace {

// 1 hidden, 0 not hidden, -1 no readable path. On this platform a file is hidden when its name
// starts with "."; a path that names nothing is not hidden.
int ReadHiddenAttribute(lua_State* state) {
  std::string text;
  if (!PopString(state, text, "get_file_hidden")) return -1;
  std::filesystem::path path(ToOpenPath(text));
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return 0;
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = path.filename().string();
  return name.size() > 1 && name[0] == '.' && name != ".." ? 1 : 0;
}

// Lua calls this: the path and its strings live only inside ReadHiddenAttribute, so nothing
// with a destructor is alive here if a push fails.
int GetFileHidden(lua_State* state) {
  const int hidden = ReadHiddenAttribute(state);
  if (hidden < 0) {
    WriteErrorLine("ERROR: failed to get file hidden attribute");
    return 0;
  }
  lua_pushboolean(state, hidden);
  return 1;
}

}  // namespace

void OpenLfsInVm(ScriptVmC& wrapper) {
  lua_State* state = wrapper.GetVm();
  if (state == nullptr) return;
  luaL_requiref(state, "lfs", luaopen_lfs, 1);
  lua_pushcfunction(state, GetFileHidden);
  lua_setfield(state, -2, "get_file_hidden");
  lua_pop(state, 1);
}
