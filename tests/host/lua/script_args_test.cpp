// The readers are the only gate between script values and native code: each row pins what a
// reader returns, what lands in its output, what it leaves on the stack and the exact report,
// in the configuration being built.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <sstream>
#include <vector>

#include "host/script_args.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::LuaTest;

// One row of ElementReaders: which reader runs, what the chunk pushes first, and everything the
// reader must leave behind.
struct ReaderCase {
  const char* reader;
  const char* pushed;  // Lua expression list returned by a chunk; "" leaves the stack empty
  bool ok;
  const char* out;     // output after the call; each reader starts from a sentinel
  // A rejected non-number stays on the stack, so the height is 1. A number that fails the integer
  // rules is popped, so the height is 0. An empty stack stays at 0.
  int height;          // stack height afterwards
  const char* report;  // checked: the message line before the caller; release: whole console
};

// Message bodies only: in the checked build ElementReaders puts "ERROR: <reader>" on the line
// before and the caller name "LuaTest" after.
constexpr const char* kEmptyFloat = " called PopFloat() on an empty lua stack from call to: ";
constexpr const char* kTypeFloat =
    " call to PopFloat() to lua did not evaluate to a number or value convertable to a number "
    "from call to: ";
constexpr const char* kEmptyInt = " called PopInteger() on an empty lua stack from call to: ";
constexpr const char* kTypeInt =
    " call to PopInteger() did not evaluate to a number or value convertable to a number from "
    "call to: ";
constexpr const char* kNotInt =
    " call to PopInteger() did not evaluate to an integer value from call to: ";
constexpr const char* kEmptyUint =
    " called PopUnsignedInteger() on an empty lua stack from call to: ";
constexpr const char* kTypeUint =
    " call to PopUnsignedInteger() did not evaluate to a number or value convertable to a number "
    "from call to: ";
constexpr const char* kNotUint =
    " call to PopUnsignedInteger() did not evaluate to an integer value from call to: ";
constexpr const char* kNegativeUint =
    " call to PopUnsignedInteger() evaluated to a negative integer in call to: ";
constexpr const char* kEmptyBool = " called PopBool() on an empty lua stack from call to: ";
constexpr const char* kTypeBool =
    " call to PopBool() did not evaluate to a boolean or value convertable to a boolean from call "
    "to: ";
constexpr const char* kEmptyString = " called PopString() on an empty lua stack from call to: ";
constexpr const char* kTypeString =
    " call to PopString() to lua did not evaluate to a string or value convertable to a number "
    "from call to: ";
constexpr const char* kEmptyUserData = " called PopUserData() on an empty lua stack from call to: ";
constexpr const char* kTypeUserData =
    " call to PopUserData() did not evaluate to userdata from call to: ";

// The row with 16777217 shows the integer read goes through a float. A float's 24-bit mantissa
// cannot hold 2^24 + 1, so the value rounds to 16777216 before the int is taken.
const std::vector<ReaderCase> kCheckedCases = {
    {"PopFloat", "5", true, "5", 0, ""},
    {"PopFloat", "'2.5'", true, "2.5", 0, ""},  // numeric strings convert
    {"PopFloat", "'x'", false, "99", 1, kTypeFloat},
    {"PopFloat", "true", false, "99", 1, kTypeFloat},
    {"PopFloat", "", false, "99", 0, kEmptyFloat},
    {"PopInteger", "7", true, "7", 0, ""},
    {"PopInteger", "'7'", true, "7", 0, ""},
    {"PopInteger", "16777217", true, "16777216", 0, ""},  // through a float
    {"PopInteger", "2.5", false, "2", 0, kNotInt},        // popped, truncated value kept
    {"PopInteger", "-2.5", false, "-2", 0, kNotInt},
    {"PopInteger", "0/0", false, "99", 0, kNotInt},  // NaN is never converted
    {"PopInteger", "1/0", false, "99", 0, kNotInt},
    {"PopInteger", "3e9", false, "99", 0, kNotInt},  // outside int
    {"PopInteger", "{}", false, "99", 1, kTypeInt},
    {"PopInteger", "", false, "99", 0, kEmptyInt},
    {"PopUnsignedInteger", "3", true, "3", 0, ""},
    {"PopUnsignedInteger", "-0.0", true, "0", 0, ""},
    {"PopUnsignedInteger", "-3", false, "99", 0, kNegativeUint},
    {"PopUnsignedInteger", "2.5", false, "99", 0, kNotUint},
    {"PopUnsignedInteger", "3e9", false, "99", 0, kNotUint},
    {"PopUnsignedInteger", "-1/0", false, "99", 0, kNotUint},
    {"PopUnsignedInteger", "nil", false, "99", 1, kTypeUint},
    {"PopUnsignedInteger", "", false, "99", 0, kEmptyUint},
    {"PopBool", "false", true, "false", 0, ""},
    {"PopBool", "nil", false, "true", 1, kTypeBool},
    {"PopBool", "0", false, "true", 1, kTypeBool},  // only booleans pass
    {"PopBool", "", false, "true", 0, kEmptyBool},
    {"PopString", "'abc'", true, "abc", 0, ""},
    {"PopString", "'a\\0b'", true, "a\\0b", 0, ""},
    {"PopString", "3", true, "3", 0, ""},
    {"PopString", "1/3", true, "0.33333333333333", 0, ""},  // 14 significant digits
    {"PopString", "{}", false, "unset", 1, kTypeString},
    {"PopString", "", false, "unset", 0, kEmptyString},
    {"__PopUserData", "io.stdout", true, "userdata", 0, ""},
    {"__PopUserData", "'x'", false, "unset", 1, kTypeUserData},
    {"__PopUserData", "", false, "unset", 0, kEmptyUserData},
    // Only the top is read: the last argument first.
    {"PopString", "5, 'x'", true, "x", 1, ""},
};

// Release: no checks, no messages, except the float reader's "failed". Nothing is read from an
// empty stack and no number without an int value is converted.
const std::vector<ReaderCase> kReleaseCases = {
    {"PopFloat", "5", true, "5", 0, ""},
    {"PopFloat", "'x'", false, "99", 1, "failed\n"},
    {"PopFloat", "", false, "99", 0, "failed\n"},
    {"PopInteger", "2.5", true, "2", 0, ""},
    {"PopInteger", "'x'", true, "0", 0, ""},  // a non-number reads as 0
    {"PopInteger", "0/0", false, "99", 0, ""},
    {"PopInteger", "", false, "99", 0, ""},
    {"PopUnsignedInteger", "-3", true, "4294967293", 0, ""},
    {"PopUnsignedInteger", "2.5", true, "2", 0, ""},
    {"PopUnsignedInteger", "3e9", false, "99", 0, ""},
    {"PopBool", "nil", true, "false", 0, ""},
    {"PopBool", "0", true, "true", 0, ""},
    {"PopBool", "", false, "true", 0, ""},
    {"PopString", "3", true, "3", 0, ""},
    {"PopString", "{}", false, "unset", 0, ""},  // never read through a null text
    {"__PopUserData", "'x'", true, "null", 0, ""},
    {"__PopUserData", "", false, "unset", 0, ""},
};

// Default ostream formatting, so an unsigned prints without a sign and floats print at up to six
// significant digits.
template <class T>
std::string Text(const T& value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Chooses the reader by name. Each reader writes into a local that starts at a sentinel (99, true,
// "unset"), so a row can tell an untouched output from a written one. Any name not matched above
// runs __PopUserData.
std::string RunReader(lua_State* state, const std::string& reader, bool& ok) {
  const char* caller = "LuaTest";
  if (reader == "PopFloat") {
    float value = 99;
    ok = PopFloat(state, value, caller);
    return Text(value);
  }
  if (reader == "PopInteger") {
    int value = 99;
    ok = PopInteger(state, value, caller);
    return Text(value);
  }
  if (reader == "PopUnsignedInteger") {
    unsigned int value = 99;
    ok = PopUnsignedInteger(state, value, caller);
    return Text(value);
  }
  if (reader == "PopBool") {
    bool value = true;
    ok = PopBool(state, value, caller);
    return value ? "true" : "false";
  }
  if (reader == "PopString") {
    std::string value = "unset";
    ok = PopString(state, value, caller);
    std::string shown;
    // Each NUL is shown as a backslash and zero, so the 'a\0b' row proves the whole three-byte
    // string is read and not cut at the NUL.
    for (char c : value) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
  }
  // Three outcomes: the sentinel survives ("unset"), the reader writes null ("null", the release
  // row with 'x'), or it writes some other pointer ("userdata").
  void* value = &ok;  // any non-null sentinel
  ok = __PopUserData(state, value, caller);
  if (value == &ok) return "unset";
  return value == nullptr ? "null" : "userdata";
}

class ReaderTest : public LuaTest {};

TEST_F(ReaderTest, ElementReaders) {
  // Both builds share one loop; only the expected rows differ.
  const auto& cases = kChecked ? kCheckedCases : kReleaseCases;
  for (const ReaderCase& row : cases) {
    SCOPED_TRACE(std::string(row.reader) + " on " + row.pushed);
    lua_settop(L(), 0);
    // With an empty expression list the chunk is "return ", which returns nothing and leaves the
    // stack empty for the empty-stack rows.
    luaL_dostring(L(), (std::string("return ") + row.pushed).c_str());
    // Throws away any console output from pushing the values, so only the reader's own report is
    // compared.
    TakeConsole();
    // ok starts as the opposite of the expected result, so a reader that never assigns it fails
    // the check.
    bool ok = !row.ok;
    EXPECT_EQ(RunReader(L(), row.reader, ok), row.out);
    EXPECT_EQ(ok, row.ok);
    EXPECT_EQ(lua_gettop(L()), row.height);
    std::string expected = row.report;
    // A checked report becomes three parts. For PopBool on nil: "ERROR: PopBool", a newline, then
    // kTypeBool followed by "LuaTest" and a newline. Release rows give their whole console text as
    // it stands.
    if (kChecked && !expected.empty()) {
      expected = std::string("ERROR: ") + row.reader + "\n" + row.report + "LuaTest\n";
    }
    EXPECT_EQ(TakeConsole(), expected);
  }
}

// The same checked report also goes to the error log, here with the caller name "LuaSetVisible".
// The release build logs nothing.
TEST_F(ReaderTest, ReportsGoToTheErrorLogToo) {
  lua_pushnil(L());
  bool value = false;
  PopBool(L(), value, "LuaSetVisible");
  if (kChecked) {
    EXPECT_EQ(log_.Text(), std::string("ERROR: PopBool\n") + kTypeBool + "LuaSetVisible\n");
  } else {
    EXPECT_EQ(log_.Text(), "");
  }
}

struct VectorCase {
  const char* pushed;
  bool ok;
  const char* out;  // appended to a list that already holds 9
  int height;
  const char* message;
};

// The list is appended to and never cleared, so elements read before a failure stay: {1, 'x'}
// leaves 9,1. A bad element leaves the table and that element on the stack (height 2). The length
// comes from __len, so a length of 2 reads only 7 and 8. Conversion keeps the low 32 bits:
// 4294967297 = 2^32 + 1 becomes 1, -1 becomes 4294967295, and 2.9 is truncated to 2.
TEST_F(ReaderTest, UintVector) {
  const VectorCase cases[] = {
      {"{1, 2, '3'}", true, "9,1,2,3", 0, ""},
      {"{}", true, "9", 0, ""},
      {"{4294967297, -1, 2.9}", true, "9,1,4294967295,2", 0, ""},  // low 32 bits, truncated
      {"setmetatable({7, 8, 9}, {__len = function() return 2 end})", true, "9,7,8", 0, ""},
      {"{1, 'x'}", false, "9,1", 2, " table did not contain a number at index: 2"},
      {"{0/0}", false, "9", 2, " table did not contain a number at index: 1"},
      {"setmetatable({}, {__len = function() error('no length') end})", false, "9", 1,
       " table length could not be read"},
      {"5", false, "9", 1, " type was not table"},
      {"", false, "9", 0, " stack was empty"},
  };
  for (const VectorCase& row : cases) {
    SCOPED_TRACE(row.pushed);
    lua_settop(L(), 0);
    luaL_dostring(L(), (std::string("return ") + row.pushed).c_str());
    TakeConsole();
    std::vector<unsigned int> out = {9};
    EXPECT_EQ(PopUintVector(out, L()), row.ok);
    std::string joined;
    for (unsigned int value : out) joined += (joined.empty() ? "" : ",") + std::to_string(value);
    EXPECT_EQ(joined, row.out);
    EXPECT_EQ(lua_gettop(L()), row.height);
    // The release header has no method name, so a release failure prints "ERROR: ", a newline,
    // then the message.
    const std::string method = kChecked ? "PopUintVector" : "";
    EXPECT_EQ(TakeConsole(), *row.message ? "ERROR: " + method + "\n" + row.message + "\n" : "");
  }
}

// The two components are read from the top, y first and then x.
TEST_F(ReaderTest, TypedVector2PopsSecondComponentFirst) {
  luaL_dostring(L(), "return 1, 2");
  Vector2 value{0, 0};
  EXPECT_TRUE(ScriptPop(L(), value, "LuaTest"));
  EXPECT_EQ(value.x, 1.0f);
  EXPECT_EQ(value.y, 2.0f);

  // A bad second component stops the read: the first is not touched.
  luaL_dostring(L(), "return 1, 'y'");
  TakeConsole();
  // value still holds {1, 2} from the read above; the failed read must not change it.
  EXPECT_FALSE(ScriptPop(L(), value, "LuaTest"));
  // The bad top value is not popped, and the read stops before the first component, so both values
  // stay on the stack.
  EXPECT_EQ(lua_gettop(L()), 2);
  EXPECT_EQ(TakeConsole(),
            kChecked ? std::string("ERROR: PopFloat\n") + kTypeFloat + "LuaTest\n" : "failed\n");
}

// The double reader goes through a float, so 0.1 comes back as the float nearest to 0.1, widened,
// not as the double 0.1.
TEST_F(ReaderTest, TypedDoubleHasFloatPrecision) {
  lua_pushnumber(L(), 0.1);
  double value = 0;
  EXPECT_TRUE(ScriptPop(L(), value, "LuaTest"));
  EXPECT_EQ(value, static_cast<double>(0.1f));
}

// ---- Pushers ---------------------------------------------------------------------------------

class PusherTest : public LuaTest {};

// Each list pusher fills the table already on top of the stack and leaves it there for
// lua_setglobal. A height of 0 afterwards shows the pushers leave nothing else. 4294967295 stored
// as a signed 32-bit value reads back as -1.
TEST_F(PusherTest, ListsFillTheCallersTable) {
  lua_newtable(L());
  EXPECT_EQ(PushStringVector(L(), {"a", "b"}), 2);
  lua_setglobal(L(), "strings");
  lua_newtable(L());
  EXPECT_EQ(PushStringVector(L(), {}), 0);
  lua_setglobal(L(), "none");
  lua_newtable(L());
  PushUintVector(L(), {1, 2147483648u, 4294967295u});  // signed 32-bit on the Lua side
  lua_setglobal(L(), "uints");
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_EQ(Eval("strings"), "{\"a\", \"b\"}");
  EXPECT_EQ(Eval("none"), "{}");
  EXPECT_EQ(Eval("uints"), "{1, -2147483648, -1}");
}

// PushVector2 pushes two numbers, so six values in all.
TEST_F(PusherTest, ValuesInOrder) {
  PushFloat(L(), 1.5f);
  PushVector2(L(), Vector2{2.0f, 3.0f});
  PushString(L(), std::string("a\0b", 3));
  PushStringCopy(L(), "c");
  PushStringOwned(L(), "d");
  const int count = lua_gettop(L());
  // The table is moved under the values. Then lua_rawseti pops from the top into descending keys:
  // with count 6, "d" goes to key 6 and 1.5 to key 1, so the pushed order is kept.
  lua_createtable(L(), count, 0);
  lua_insert(L(), 1);
  for (int key = count; key >= 1; --key) lua_rawseti(L(), 1, key);
  lua_setglobal(L(), "pushed");
  EXPECT_EQ(Eval("pushed"), "{1.5, 2, 3, \"a\\0b\", \"c\", \"d\"}");
}

TEST_F(PusherTest, StoreTableEntryPopsKeyAndValue) {
  lua_newtable(L());
  lua_pushstring(L(), "key");
  lua_pushnumber(L(), 3);
  // Takes the key and value from above the table and stores them in it, leaving only the table.
  ScriptStoreTableEntry(L());
  EXPECT_EQ(lua_gettop(L()), 1);
  lua_setglobal(L(), "stored");
  EXPECT_EQ(Eval("stored"), "{key=3}");
}

// Two userdata under the same name share one metatable, made once, so only one "Creating new
// metatable" line appears. An empty name attaches no metatable.
TEST_F(PusherTest, UserDataMetatableIsMadeOncePerName) {
  void* first = NewUserDataWithMetatable(16, "GraphMt", L());
  void* second = NewUserDataWithMetatable(16, "GraphMt", L());
  void* plain = NewUserDataWithMetatable(4, "", L());
  EXPECT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(plain, nullptr);
  EXPECT_EQ(TakeConsole(), "Creating new metatable: GraphMt\n");
  EXPECT_EQ(lua_gettop(L()), 3);
  // The userdata made with the empty name has no metatable.
  EXPECT_FALSE(lua_getmetatable(L(), 3));
  lua_getmetatable(L(), 1);
  lua_getmetatable(L(), 2);
  luaL_getmetatable(L(), "GraphMt");
  // The metatables of both named userdata are the one stored under "GraphMt" in the registry.
  EXPECT_TRUE(lua_rawequal(L(), -1, -2));
  EXPECT_TRUE(lua_rawequal(L(), -1, -3));
}

// ---- Type lists and the stack check ---------------------------------------------------------

TEST_F(LuaTest, TypeListsConcatenateUpToTheEmptyList) {
  // count is the number of lists including the empty list that closes them. If the closing list
  // does not fall within count, the error is reported and out holds only what was gathered.
  struct Case {
    std::vector<TypeList> lists;
    std::size_t count;
    TypeList expected;
    bool outOfRange;
  };
  const Case cases[] = {
      {{MakeNumberTypeList(), MakeNumberNumberTypeList(), {}},
       3,
       {"number", "number", "number"},
       false},
      {{MakeIntegerTypeList(), MakeNonnegativeIntegerTypeList(), MakeNumberTypeListCopy(), {}},
       4,
       {"integer", "nonnegative_integer", "number"},
       false},
      {{{}}, 1, {}, false},  // a method without arguments
      // The count misses the closing list: reported, and nothing past the lists is read.
      {{MakeNumberTypeList(), {}}, 1, {"number"}, true},
      {{MakeIntegerTypeList()}, 1, {"integer"}, true},
  };
  for (const Case& row : cases) {
    // out starts with a stale entry, so each row shows the result replaces its contents and does
    // not add to them.
    TypeList out = {"stale"};
    TransformTypeList(row.lists, out, row.count);
    EXPECT_EQ(out, row.expected);
    EXPECT_EQ(TakeConsole(),
              row.outOfRange ? "ERROR: TransformTypeList went out of range on pointer list\n" : "");
  }
}

// A height of 1 matches and prints nothing. Each mismatch prints one line, with neither the
// expected nor the actual height in it.
TEST_F(LuaTest, CheckStackTopReportsAMismatchWithoutTheNumber) {
  lua_pushnumber(L(), 1);
  CheckStackTop(L(), 1);
  EXPECT_EQ(TakeConsole(), "");
  CheckStackTop(L(), 0);
  CheckStackTop(L(), 2);
  EXPECT_EQ(TakeConsole(), "STOP: top not equal to \nSTOP: top not equal to \n");
}

// A native function sees its arguments from the top: the last one is read first.
int ReadStringThenNumber(lua_State* state) {
  std::string text;
  float number = 0;
  // The short-circuit reads the number only if the string read succeeded. The string is the last
  // argument, so it is on top.
  const bool ok = PopString(state, text, "LuaReadPair") && PopFloat(state, number, "LuaReadPair");
  lua_pushboolean(state, ok);
  lua_pushstring(state, (text + ":" + Text(number)).c_str());
  // Both arguments have been popped and two results pushed, so the height must be exactly 2.
  CheckStackTop(state, 2);
  return 2;
}

TEST_F(LuaTest, NativeFunctionReadsLastArgumentFirst) {
  vm_.RegisterFunction(ReadStringThenNumber, "CppReadPair");
  // Called with (5, 'x'), the top 'x' is read as the text and 5 as the number, giving "x:5".
  EXPECT_EQ(Eval("{CppReadPair(5, 'x')}"), "{true, \"x:5\"}");
  EXPECT_EQ(TakeConsole(), "");
}

}  // namespace
