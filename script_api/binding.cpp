#include "script_api/binding.h"

#include "foundation/streams.h"
#include "host/error_line.h"
#include "world/model/area.h"
#include "world/model/world.h"

void* PopScriptUserData(lua_State* state, const ScriptUserDataKindC& kind, const char* label) {
  const int type = lua_gettop(state) > 0 ? lua_type(state, -1) : LUA_TNONE;
  if (type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA) {
    if (void* memory = luaL_testudata(state, -1, kind.metatable)) {
      lua_pop(state, 1);
      return memory;
    }
    // Another kind's memory must never be read as this kind: refuse it like a wrong type.
    ReportError("__PopUserData", " userdata did not carry the metatable ", kind.metatable,
                " in call to: ", label);
  } else {
    void* ignored = nullptr;
    __PopUserData(state, ignored, label);  // for the reader's report
  }
  WriteErrorLine(kind.failure, label);
  return nullptr;
}

int NoResultWithStackCheck(lua_State* state, bool applied) {
  if (!applied) return PushFailureZero(state);
  if (lua_gettop(state) != 0) WriteErrorLine("STOP: top not equal to ");
  return 0;
}

RefC<AreaC> GetAreaSafe(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  PopUnsignedInteger(state, envIndex, label);
  RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  if (area.IsNull()) {
    ReportError("GetAreaSafe", " area accessed was not valid in call to: ", label,
                " envIndex: ", envIndex);
  }
  return area;
}
