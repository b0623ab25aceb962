// The wrapper is the only way the engine runs script code: failures must be printed in full
// and the caller must carry on, pausing only when a called function fails.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <filesystem>

#include "host/script_args.h"
#include "host/script_vm.h"
#include "platform/os/console.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::LuaFixture;
using vptest::LuaTest;

// Tests use LuaTest's initialized vm_, its raw state through L(), and the Eval, Run and
// TakeConsole helpers.
class ScriptVmTest : public LuaTest {};

// Neither a second Initialize on a live VM nor a Release on one that never had a state throws.
// Each only prints an error with two leading tabs.
TEST_F(ScriptVmTest, SecondInitializeAndReleaseOnlyPrint) {
  vm_.Initialize();
  EXPECT_EQ(TakeConsole(), "\t\tERROR: lua VM is already initialized!\n");
  ScriptVmC other;
  other.Release();
  EXPECT_EQ(TakeConsole(), "\t\tERROR: lua VM is already released or never existed!\n");
}

// A default-constructed ScriptVmC has no state. Each of the eleven calls below prints the
// NULL-state line once, and the reading calls return empty results. Pushes made without a state
// are not counted as arguments.
TEST_F(ScriptVmTest, EveryUseOfAMissingStateSaysSo) {
  ScriptVmC none;
  const std::string line = "ERROR: calling lua script when lua state was NULL\n";
  bool found = true;
  EXPECT_FALSE(none.DoFile(LuaFixture("call_errors.lua")));
  none.DoString("x = 1");
  none.RegisterFunction(LuaFunc::LuaPrint, "CppPrint");
  none.LuaSetFunction("UpdateArea");
  none.PushNumber(1);
  none.PushString("a");
  none.PushIntVector({1});
  none.CallFunction(-1);
  EXPECT_FALSE(none.HasGlobal("x"));
  EXPECT_EQ(none.GetGlobalString("x", found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(none.GetTop(), 0);
  std::string expected;
  for (int i = 0; i < 11; ++i) expected += line;
  EXPECT_EQ(TakeConsole(), expected);
  EXPECT_EQ(none.PushedArgumentCount(), 0);
  EXPECT_TRUE(none.RegisteredNames().empty());

  // GetVm prints the same NULL-state line, then its own error, and returns nullptr.
  EXPECT_EQ(none.GetVm(), nullptr);
  EXPECT_EQ(TakeConsole(), line + "ERROR: " + (kChecked ? "ScriptVmC::GetVm" : "") +
                               "\n cannot access NULL luaVM in ScriptVmC::GetVm()\n");
}

// The two functions return different values, so a call shows which registration is bound to the
// name.
int ReturnsOne(lua_State* state) {
  lua_pushnumber(state, 1);
  return 1;
}
int ReturnsTwo(lua_State* state) {
  lua_pushnumber(state, 2);
  return 1;
}

// The second registration prints an error but still replaces the first: CppValue() returns 2, and
// the name set keeps a single entry.
TEST_F(ScriptVmTest, DuplicateRegistrationIsReportedAndReplaces) {
  vm_.RegisterFunction(ReturnsOne, "CppValue");
  EXPECT_EQ(TakeConsole(), "");
  vm_.RegisterFunction(ReturnsTwo, "CppValue");
  EXPECT_EQ(TakeConsole(), "ERROR: already registered function by name: CppValue\n");
  EXPECT_EQ(Eval("CppValue()"), "2");
  EXPECT_EQ(vm_.RegisteredNames(), std::unordered_set<std::string>{"CppValue"});
  EXPECT_EQ(lua_gettop(L()), 0);
}

// lua_atpanic returns the previous handler, so getting LuaPanicHandler back proves it was
// installed. The call also reinstalls the same handler.
TEST_F(ScriptVmTest, StateHasLibrariesPrintAndPanicHandler) {
  EXPECT_EQ(Eval("{type(string.format), type(math.floor), type(io.open), type(os.time), "
                 "type(debug.getinfo), type(Print), type(PrintLn)}"),
            "{\"function\", \"function\", \"function\", \"function\", \"function\", "
            "\"function\", \"function\"}");
  EXPECT_EQ(lua_atpanic(L(), LuaPanicHandler), LuaPanicHandler);
}

// A parse error prints "-LUA ERROR- " and Lua's message, leaves the stack empty and does not
// pause. The log records the reporting step first.
TEST_F(ScriptVmTest, SyntaxErrorInFileIsPrintedWithoutPause) {
  const unsigned long pauses = os::PauseCount();
  EXPECT_FALSE(vm_.DoFile(LuaFixture("syntax_error.lua")));
  EXPECT_EQ(os::PauseCount(), pauses);
  EXPECT_EQ(TakeConsole(), "-LUA ERROR- \n" + LuaFixture("syntax_error.lua") +
                               ":3: 'then' expected near 'Print'\n");
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_NE(log_.Text().find("reporting lua errors\n-LUA ERROR- \n"), std::string::npos);
}

// A missing file, a runtime error raised while DoString runs its chunk, and an empty chunk are all
// handled without pausing. Only failures from CallFunction pause.
TEST_F(ScriptVmTest, FailuresWhileLoadingArePrintedWithoutPause) {
  const unsigned long pauses = os::PauseCount();
  EXPECT_FALSE(vm_.DoFile("no such file.lua"));
  EXPECT_EQ(TakeConsole(),
            "-LUA ERROR- \ncannot open no such file.lua: No such file or directory\n");
  vm_.DoString("error('at load')");
  EXPECT_EQ(TakeConsole(), "-LUA ERROR- \n[string \"error('at load')\"]:1: at load\n");
  RunEmptyScriptChunk(vm_);
  EXPECT_EQ(TakeConsole(), "");
  EXPECT_EQ(os::PauseCount(), pauses);
  EXPECT_EQ(lua_gettop(L()), 0);
}

// DoString leaves the chunk's returned values on the stack: "return 1, 2" raises GetTop to 2.
TEST_F(ScriptVmTest, FileResultsStayOnTheStack) {
  EXPECT_TRUE(vm_.DoFile(LuaFixture("call_errors.lua")));
  vm_.DoString("return 1, 2");
  EXPECT_EQ(vm_.GetTop(), 2);
}

// Every failing call pauses exactly once, prints a fixed header and the error, resets the pushed
// count and empties the stack. An error value that is not a string is shown through tostring. When
// its __tostring raises, or the value is a boolean, its type name is shown instead.
TEST_F(ScriptVmTest, FailedCallPrintsLabelAndErrorAndPausesOnce) {
  ASSERT_TRUE(vm_.DoFile(LuaFixture("call_errors.lua")));
  struct Case {
    const char* function;
    std::string error;
  };
  // A table reads as tostring gives it; "table: " is followed by its address.
  const Case cases[] = {
      {"FailWithText", LuaFixture("call_errors.lua") + ":9: broken on purpose\n"},
      {"FailWithTable", "table: "},
      {"FailWithNamedTable", "named error\n"},
      {"FailWithBrokenName", "table\n"},  // its __tostring raises: shown by its type
      {"FailWithBoolean", "boolean\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.function);
    const unsigned long pauses = os::PauseCount();
    vm_.LuaSetFunction(row.function);
    vm_.PushNumber(0.5);
    vm_.CallFunction(-1);
    EXPECT_EQ(os::PauseCount(), pauses + 1);
    const std::string console = TakeConsole();
    // rfind with position 0 checks only the prefix, because a table's address differs on every
    // run.
    EXPECT_EQ(console.rfind("LUA RUNTIME ERROR!\nrun error\n-LUA ERROR- \n" + row.error, 0), 0u)
        << console;
    EXPECT_EQ(console.back(), '\n');
    // There are four lines: the runtime header, the kind, the "-LUA ERROR- " label and the error
    // text.
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 4) << console;
    EXPECT_EQ(vm_.PushedArgumentCount(), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
  }
}

// CallFunction(-1) passes however many values were pushed since LuaSetFunction. An explicit count
// of 3 gives the same result for three pushes. The int vector arrives as a table, and the count
// resets to zero after the call.
TEST_F(ScriptVmTest, CallPassesThePushedArguments) {
  ASSERT_TRUE(vm_.DoFile(LuaFixture("call_errors.lua")));
  vm_.LuaSetFunction("UpdateArea");
  vm_.PushNumber(0.25);
  EXPECT_EQ(vm_.PushedArgumentCount(), 1);
  vm_.CallFunction(-1);
  EXPECT_EQ(Eval("received"), "{0.25, n=1}");

  vm_.LuaSetFunction("UpdateArea");
  vm_.PushInteger(-3);
  vm_.PushString("s");
  vm_.PushIntVector({4, 5});
  vm_.CallFunction(3);
  EXPECT_EQ(Eval("received"), "{-3, \"s\", {4, 5}, n=3}");
  EXPECT_EQ(vm_.PushedArgumentCount(), 0);
  EXPECT_EQ(TakeConsole(), "");
}

// The stray string below the callee triggers the mismatch message, but the call still runs with
// its one argument. The string is left behind, so the stack top stays at 1.
TEST_F(ScriptVmTest, StackMismatchIsReportedAndTheCallStillRuns) {
  ASSERT_TRUE(vm_.DoFile(LuaFixture("call_errors.lua")));
  lua_pushstring(L(), "left over");
  vm_.LuaSetFunction("UpdateArea");
  vm_.PushNumber(1);
  vm_.CallFunction(-1);
  EXPECT_EQ(TakeConsole(), "ERROR: stack mismatch\n");
  EXPECT_EQ(Eval("received"), "{1, n=1}");
  EXPECT_EQ(lua_gettop(L()), 1);
}

// With an explicit count larger than what was pushed, only the mismatch message is printed. The
// function is not called and nothing pauses.
TEST_F(ScriptVmTest, CallWithTooFewValuesIsNotMade) {
  ASSERT_TRUE(vm_.DoFile(LuaFixture("call_errors.lua")));
  const unsigned long pauses = os::PauseCount();
  vm_.LuaSetFunction("UpdateArea");
  vm_.CallFunction(3);  // the callee is there, its three arguments are not
  EXPECT_EQ(TakeConsole(), "ERROR: stack mismatch\n");
  EXPECT_EQ(Eval("received"), "nil");
  EXPECT_EQ(os::PauseCount(), pauses);
}

// The failed lookup only prints. The following call fails as a call of nil, is reported as a
// runtime error and pauses once.
TEST_F(ScriptVmTest, MissingFunctionIsReportedThenFailsAsACall) {
  const unsigned long pauses = os::PauseCount();
  vm_.LuaSetFunction("UpdateCamera");
  EXPECT_EQ(TakeConsole(), std::string("ERROR: ") + (kChecked ? "ScriptVmC::LuaSetFunction" : "") +
                               "\n called ScriptVmC::LuaSetFunction with string: UpdateCamera. "
                               "No function was found by that name\n");
  vm_.CallFunction(-1);
  EXPECT_EQ(TakeConsole(),
            "LUA RUNTIME ERROR!\nrun error\n-LUA ERROR- \nattempt to call a nil value\n");
  EXPECT_EQ(os::PauseCount(), pauses + 1);
}

// Codes 2, 4 and 6 print a kind line, while codes 1 and 3 print none. In every case each stack
// value is then printed from top to bottom after "-LUA ERROR- ", with a boolean shown by its type
// name, and the stack is emptied. Code 0 prints nothing and keeps the stack.
TEST_F(ScriptVmTest, ReportLuaErrorsEmptiesTheStackTopFirst) {
  struct Case {
    int code;
    const char* kind;
  };
  const Case cases[] = {
      {2, "run error\n"},
      {4, "memory error\n"},
      {6, "yo dawg I heard you like errors so I put an error in your error handler\n"},
      {1, ""},
      {3, ""}};
  for (const Case& row : cases) {
    lua_pushstring(L(), "first");
    lua_pushnumber(L(), 2.5);
    lua_pushboolean(L(), 1);
    ReportLuaErrors(L(), &vm_, row.code);
    EXPECT_EQ(TakeConsole(), std::string(row.kind) +
                                 "-LUA ERROR- \nboolean\n-LUA ERROR- \n2.5\n-LUA ERROR- \nfirst\n");
    EXPECT_EQ(lua_gettop(L()), 0);
  }
  lua_pushstring(L(), "kept");
  ReportLuaErrors(L(), &vm_, 0);
  EXPECT_EQ(TakeConsole(), "");
  EXPECT_EQ(lua_gettop(L()), 1);
}

// The handler prints "PANIC:" and then each stack value from top to bottom on the same line as its
// label. It pauses once, returns 0 and leaves the stack empty.
TEST_F(ScriptVmTest, PanicHandlerPrintsTheStackAndPauses) {
  const unsigned long pauses = os::PauseCount();
  lua_pushnumber(L(), 7);
  lua_newtable(L());
  lua_pushstring(L(), "not enough memory");
  EXPECT_EQ(LuaPanicHandler(L()), 0);
  const std::string console = TakeConsole();
  EXPECT_EQ(console.rfind("PANIC:\n-LUA ERROR- not enough memory\n-LUA ERROR- table: ", 0), 0u)
      << console;
  EXPECT_TRUE(console.ends_with("\n-LUA ERROR- 7\n")) << console;
  EXPECT_EQ(os::PauseCount(), pauses + 1);
  EXPECT_EQ(lua_gettop(L()), 0);
}

// Print joins its arguments with no separator, writing booleans as 1 or 0. For example, 1/3,
// false, ' ', 1e20 becomes "0.333333", "0", " " and "1e+20". A table or nil prints the error in
// its place, and printing carries on with the remaining arguments.
TEST_F(ScriptVmTest, PrintWritesValuesToConsoleAndLog) {
  struct Case {
    const char* call;
    std::string console;
    std::string log;
  };
  const std::string unrecognized =
      std::string("ERROR: ") + (kChecked ? "LuaFunc::LuaPrint" : "") +
      "\n unrecognized output type when callling LuaPrint() from Lua!\n";
  const Case cases[] = {
      {"Print(1, 'a', true, 2.5)", "1a12.5", "1a12.5"},
      {"Print('12')", "12", "12"},  // a numeric string prints as a number
      {"Print(1/3, false, ' ', 1e20)", "0.3333330 1e+20", "0.3333330 1e+20"},
      {"PrintLn('x', 3)", "x3\n", "x3"},  // the line end reaches the console only
      {"Print()", "", ""},
      {"Print({})", unrecognized, unrecognized},
      {"Print('a', nil, 'b')", "a" + unrecognized + "b", "a" + unrecognized + "b"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.call);
    // The log length is recorded first so that only this row's log text is compared.
    const std::size_t logBefore = log_.Text().size();
    Run(row.call);
    EXPECT_EQ(TakeConsole(), row.console);
    EXPECT_EQ(log_.Text().substr(logBefore), row.log);
  }
}

// HasGlobal is true for a global holding false, because it tests whether the name exists, not its
// truth. The readers convert between types: the number 12 reads as "12" and the string '2.5' reads
// as 2.5f.
TEST_F(ScriptVmTest, HasGlobalAndGlobalReaders) {
  Run("flag = true; speed = '2.5'; name = 12; blank = false");
  EXPECT_TRUE(vm_.HasGlobal("blank"));
  EXPECT_FALSE(vm_.HasGlobal("absent"));
  bool found = false;
  EXPECT_EQ(vm_.GetGlobalString("name", found), "12");
  EXPECT_TRUE(found);
  EXPECT_TRUE(GetGlobalValue<bool>(vm_, "flag", &found));
  EXPECT_EQ(GetGlobalValue<float>(vm_, "speed", &found), 2.5f);
  EXPECT_EQ(GetGlobalValue<std::string>(L(), "absent", std::string("fallback")), "fallback");
  // The checked reader leaves the rejected value; the release one takes it.
  EXPECT_EQ(lua_gettop(L()), kChecked ? 1 : 0);
  lua_settop(L(), 0);
  EXPECT_EQ(TakeConsole(), kChecked ? "ERROR: PopString\n call to PopString() to lua did not "
                                      "evaluate to a string or value convertable to a number "
                                      "from call to: \n"
                                    : "");
  // Without a found flag only the reader speaks; with one the name is reported too.
  EXPECT_EQ(GetGlobalValue<float>(L(), "absent", 4.0f, &found), 4.0f);
  EXPECT_FALSE(found);
  EXPECT_EQ(TakeConsole(), std::string(kChecked ? "ERROR: PopFloat\n call to PopFloat() to lua "
                                                  "did not evaluate to a number or value "
                                                  "convertable to a number from call to: \n"
                                                : "failed\n") +
                               "ERROR: coult not load variable: absent\n");
}

// Opening the file-system library leaves the stack height unchanged. A name counts as hidden when
// its last component begins with a dot, and a trailing slash is ignored: '.config/' is hidden,
// while '.config\\settings.lua' and '.' are not. The console shows one get_file_hidden call that
// found an empty stack.
TEST_F(ScriptVmTest, FileSystemLibraryAndHiddenFiles) {
  const int top = lua_gettop(L());
  OpenLfsInVm(vm_);
  EXPECT_EQ(lua_gettop(L()), top);
  vptest::TempWorkDir dir;
  dir.WriteFile(".hidden", "x");
  dir.WriteFile("visible.txt", "x");
  dir.WriteFile(".config/settings.lua", "x");
  ASSERT_TRUE(vm_.DoFile(LuaFixture("lfs_use.lua")));
  EXPECT_EQ(Eval("listing"),
            "{.config={hidden=true, mode=\"directory\"}, .hidden={hidden=true, mode=\"file\"}, "
            "visible.txt={hidden=false, mode=\"file\"}}");
  EXPECT_EQ(Eval("missing"), "false");
  EXPECT_EQ(Eval("nothing"), "0");
  EXPECT_EQ(Eval("lfs.get_file_hidden('.config/')"), "true");
  EXPECT_EQ(Eval("lfs.get_file_hidden('.config\\\\settings.lua')"), "false");
  EXPECT_EQ(Eval("lfs.get_file_hidden('.')"), "false");
  EXPECT_EQ(Eval("type(lfs.lock_dir)"), "\"function\"");
  EXPECT_EQ(TakeConsole(),
            std::string(kChecked ? "ERROR: PopString\n called PopString() on an empty lua stack "
                                   "from call to: get_file_hidden\n"
                                 : "") +
                "ERROR: failed to get file hidden attribute\n");
}

}  // namespace

namespace {

// Scripts that guard their globals must not bring the process down when the engine looks a
// name up or binds one from native code, outside any protected call.
TEST_F(ScriptVmTest, GlobalsGuardedByScriptsAreReportedNotFatal) {
  // strict.lua makes reads of undeclared globals raise. HasGlobal reports the raised error instead
  // of aborting and returns false.
  ASSERT_TRUE(vm_.DoFile(LuaFixture("strict.lua")));
  EXPECT_FALSE(vm_.HasGlobal("absent"));
  EXPECT_EQ(TakeConsole(), "-LUA ERROR- \nundeclared global absent\n");

  // The guard's error comes first, then the string reader's failure and the not-loaded line, and
  // found ends false. The stack is cleared afterwards because the reader may leave the guard's
  // leftovers on it.
  bool found = true;
  EXPECT_EQ(vm_.GetGlobalString("absent", found), "");
  EXPECT_FALSE(found);
  lua_settop(L(), 0);
  EXPECT_EQ(TakeConsole(), "-LUA ERROR- \nundeclared global absent\n" +
                               std::string(kChecked ? "ERROR: PopString\n call to PopString() to "
                                                      "lua did not evaluate to a string or value "
                                                      "convertable to a number from call to: \n"
                                                    : "") +
                               "ERROR: coult not load variable: absent\n");

  // The guard refuses the assignment, so the error is printed, the stack stays clean and no raw
  // global is set.
  vm_.RegisterFunction(ReturnsOne, "CppValue");
  EXPECT_EQ(TakeConsole(), "-LUA ERROR- \nassignment to undeclared global CppValue\n");
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_EQ(Eval("rawget(_G, 'CppValue')"), "nil");
}

}  // namespace
