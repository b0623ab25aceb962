// Settings files are read by name and type; a wrong or missing value must be reported in
// words a user can act on, and must never change what the caller holds.

#include <gtest/gtest.h>

#include "foundation/config.h"

#include "host/script_file.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::LuaFixture;

// These are the error texts the typed readers print. When kChecked is set, the reader's name
// follows "ERROR: "; otherwise that spot is empty.
const std::string kFloatType = std::string("ERROR: ") + (kChecked ? "PopFloat" : "") +
                               "\n call to PopFloat() to lua did not evaluate to a number or "
                               "value convertable to a number from call to: \n";
const std::string kBoolType = std::string("ERROR: ") + (kChecked ? "PopBool" : "") +
                              "\n call to PopBool() did not evaluate to a boolean or value "
                              "convertable to a boolean from call to: \n";
const std::string kStringType = std::string("ERROR: ") + (kChecked ? "PopString" : "") +
                                "\n call to PopString() to lua did not evaluate to a string or "
                                "value convertable to a number from call to: \n";

// A reader prints this after it rejects a name, before any message from the caller.
std::string NotLoaded(const std::string& name) {
  return "ERROR: coult not load variable: " + name + "\n";
}

// TakeConsole returns the stdout captured since the last take and clears it, so each row checks
// only its own output.
class ScriptFileTest : public ::testing::Test {
 protected:
  vptest::ErrorLogCapture log_;
  vptest::StdoutCapture out_;

  std::string TakeConsole() {
    std::string text = out_.Text();
    out_.Clear();
    return text;
  }
};

// Every failing row expects out still at 99, so GetUnsigned writes only on success. Fractional,
// negative and infinite values print only the unsigned message. A missing name first prints the
// float reader's failure and the not-loaded line.
TEST_F(ScriptFileTest, UnsignedSettings) {
  ScriptFileC file(LuaFixture("config.lua"));
  ASSERT_TRUE(file.IsLoaded());
  // When kChecked is not set, the float reader's failure prints only "failed".
  const std::string floatFailure = kChecked ? kFloatType : "failed\n";
  struct Case {
    const char* name;
    bool ok;
    unsigned int out;
    std::string console;
  };
  const Case cases[] = {
      {"ScreenWidth", true, 1024, ""},
      {"TextWidth", true, 1024, ""},  // a numeric string reads as a number
      {"HugeWidth", true, 0, ""},
      {"HalfWidth", false, 99, "ERROR: HalfWidth was not an unsigned integer or was not found\n"},
      {"NegativeWidth", false, 99,
       "ERROR: NegativeWidth was not an unsigned integer or was not found\n"},
      {"Infinite", false, 99, "ERROR: Infinite was not an unsigned integer or was not found\n"},
      {"Missing", false, 99,
       floatFailure + NotLoaded("Missing") +
           "ERROR: Missing was not an unsigned integer or was not found\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The output is reset each row so an unchanged 99 shows that a failed read did not write.
    unsigned int out = 99;
    EXPECT_EQ(file.GetUnsigned(row.name, out), row.ok);
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(TakeConsole(), row.console);
  }
}

TEST_F(ScriptFileTest, BoolAndStringSettings) {
  ScriptFileC file(LuaFixture("config.lua"));
  // When kChecked is set, a number is rejected and out becomes false. Without it, FullScreenNumber
  // reads true and Missing reads false, and both count as found.
  struct BoolCase {
    const char* name;
    bool ok;
    bool out;
    std::string console;
  };
  // The release reader takes any value's truth and counts it as found.
  const BoolCase bools[] = {
      {"FullScreen", true, true, ""},
      {"FullScreenNumber", !kChecked, !kChecked,
       kChecked ? kBoolType + NotLoaded("FullScreenNumber") : ""},
      {"Missing", !kChecked, false, kChecked ? kBoolType + NotLoaded("Missing") : ""},
  };
  for (const BoolCase& row : bools) {
    SCOPED_TRACE(row.name);
    // This starts true so that a false result proves GetBool wrote the value.
    bool out = true;
    EXPECT_EQ(file.GetBool(row.name, out), row.ok);
    EXPECT_EQ(out, row.out);  // always written
    EXPECT_EQ(TakeConsole(), row.console);
  }
  struct StringCase {
    const char* name;
    bool ok;
    const char* out;
    std::string console;
  };
  // The number 7 reads back as the string "7". A table and a missing name both fail and print the
  // not-loaded line. Their out becomes "" instead of staying "unset", so a failed GetString on a
  // loaded file clears the output.
  const StringCase strings[] = {
      {"Title", true, "Vorpane", ""},
      {"Count", true, "7", ""},
      {"Options", false, "", (kChecked ? kStringType : "") + NotLoaded("Options")},
      {"Missing", false, "", (kChecked ? kStringType : "") + NotLoaded("Missing")},
  };
  for (const StringCase& row : strings) {
    SCOPED_TRACE(row.name);
    std::string out = "unset";
    EXPECT_EQ(file.GetString(row.name, out), row.ok);
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(TakeConsole(), row.console);
  }
  // HasVariable is true for Options even though GetString rejected it: it tests only whether the
  // name exists.
  EXPECT_TRUE(file.HasVariable("Options"));
  EXPECT_FALSE(file.HasVariable("Missing"));
}

TEST_F(ScriptFileTest, FileThatDidNotLoadRefusesEveryRead) {
  {
    // A failed load does not throw. The object exists, prints Lua's open error and then its own
    // load failure, and reports not loaded.
    ScriptFileC file("Missing Config.lua");
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(TakeConsole(),
              "-LUA ERROR- \ncannot open Missing Config.lua: No such file or directory\n"
              "ERROR: failed to load script file: Missing Config.lua\n");
    // These sentinels show that reads on an unloaded file leave every output untouched, unlike
    // failed reads on a loaded file, which write "" or false.
    std::string text = "unset";
    unsigned int number = 99;
    bool flag = true;
    EXPECT_FALSE(file.GetString("Title", text));
    EXPECT_FALSE(file.GetUnsigned("ScreenWidth", number));
    EXPECT_FALSE(file.GetBool("FullScreen", flag));
    EXPECT_EQ(text, "unset");
    EXPECT_EQ(number, 99u);
    EXPECT_TRUE(flag);
    EXPECT_EQ(TakeConsole(),
              "ERROR: cannot get variable: Title from invalid script file\n"
              "ERROR: cannot get variable: ScreenWidth from invalid script file\n"
              "ERROR: cannot get variable: FullScreen from invalid script file\n");
    EXPECT_FALSE(file.HasVariable("Title"));  // asks the state, loaded or not
  }
  // Leaving the scope destroys the file, which releases its VM. That is logged, and nothing
  // reaches the console.
  EXPECT_NE(log_.Text().find("DEBUG: releasing script vm\n"), std::string::npos);
  EXPECT_EQ(TakeConsole(), "");
}

}  // namespace
