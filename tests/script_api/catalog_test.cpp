// The whole script API held against its checked-in catalogue, registered_functions.txt: the steps
// of the area's library build, every function each step registers (name, order, report label), the
// Lua wrappers it defines, the reference docs/script-api.md and the live state. A failure prints a
// readable difference per step: missing, extra, out of order, wrong label. Every row's argument
// text is held against what its function reads, on a live object.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "script_api/manifest.h"
#include "tests/script_api/live_object.h"
#include "tests/support/list_differences.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/scripted_person.h"

namespace {

// Steps whose libraries are still being written. They may be missing from the build order; once a
// step is built it is compared like every other, and it must then leave this set.
const std::set<std::string> kPendingSteps = {};

// A function (name, report label) or a wrapper (name, parameters).
using EntryC = vptest::ListEntryC;
using vptest::ListDifferences;
using vptest::SplitTabs;

struct StepC {
  std::string routine;
  std::vector<EntryC> functions;
  std::vector<EntryC> wrappers;
};

std::string SourcePath(const char* relative) {
  return std::string(VORPANE_SOURCE_DIR) + "/" + relative;
}

// The catalogue, one entry per build step in order. A malformed line or a step whose count
// disagrees with its lines fails the test: the file is edited by hand.
std::vector<StepC> ReadCatalogue() {
  std::ifstream in(SourcePath("tests/script_api/registered_functions.txt"));
  EXPECT_TRUE(in) << "cannot read registered_functions.txt";
  std::vector<StepC> steps;
  std::vector<std::size_t> counts;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    const bool known = (f[0] == "step" || f[0] == "fn" || f[0] == "wrapper") && f.size() == 4;
    const bool inStep =
        known && f[0] != "step" && !steps.empty() && f[1] == std::to_string(steps.size());
    const bool isCount =
        known && !f[3].empty() && f[3].find_first_not_of("0123456789") == std::string::npos;
    if (isCount && f[0] == "step" && f[1] == std::to_string(steps.size() + 1)) {
      steps.push_back({f[2], {}, {}});
      counts.push_back(std::stoul(f[3]));
    } else if (inStep) {
      (f[0] == "fn" ? steps.back().functions : steps.back().wrappers).push_back({f[2], f[3]});
    } else {
      ADD_FAILURE() << "registered_functions.txt line " << number << " is malformed: " << line;
    }
  }
  std::size_t total = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].functions.size(), counts[i]) << "step " << i + 1 << " " << steps[i].routine;
    total += steps[i].functions.size();
  }
  EXPECT_EQ(total, 432u) << "the catalogue lost or gained functions";
  return steps;
}

// What the manifest builds for one step; `built` is false for a placeholder step.
struct BuiltStepC {
  StepC step;
  bool built = false;
};

std::vector<BuiltStepC> BuiltSteps() {
  std::map<const ScriptFunctionRowC*, std::string> labels;
  for (const ScriptFunctionC& function : ScriptFunctions()) labels[function.row] = function.label;
  std::vector<BuiltStepC> steps;
  for (const AreaBuildStepC& step : AreaBuildOrder()) {
    BuiltStepC built{{step.routine, {}, {}}, step.library != nullptr || step.open != nullptr};
    if (step.library != nullptr) {
      for (const ScriptFunctionRowC& row : step.library->functions)
        built.step.functions.push_back({row.name, labels[&row]});
      for (const ScriptWrapperRowC& wrapper : step.library->wrappers)
        built.step.wrappers.push_back({wrapper.name, wrapper.parameters});
    }
    steps.push_back(built);
  }
  return steps;
}

// Compares every built step, and every step not pending, with the catalogue.
std::string StepDifferences(const std::vector<StepC>& expected, const std::vector<StepC>& actual,
                            const std::vector<bool>& built) {
  std::ostringstream out;
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (!built[i] && kPendingSteps.count(expected[i].routine)) continue;
    std::string diff = built[i] ? "" : "  not built\n";
    diff += ListDifferences(expected[i].functions, actual[i].functions, "label");
    diff += ListDifferences(expected[i].wrappers, actual[i].wrappers, "parameters");
    if (!diff.empty()) out << "step " << i + 1 << " " << expected[i].routine << ":\n" << diff;
  }
  return out.str();
}

std::vector<EntryC> Routines(const std::vector<StepC>& steps) {
  std::vector<EntryC> routines;
  for (const StepC& step : steps) routines.push_back({step.routine, ""});
  return routines;
}

TEST(ScriptCatalogue, BuildOrderHasEveryStepInItsPlace) {
  const std::vector<StepC> expected = ReadCatalogue();
  std::vector<StepC> actual;
  for (const BuiltStepC& step : BuiltSteps()) actual.push_back(step.step);
  const std::string diff = ListDifferences(Routines(expected), Routines(actual), "");
  EXPECT_TRUE(diff.empty()) << "build order:\n" << diff;
}

TEST(ScriptCatalogue, EveryStepRegistersItsFunctionsInOrderWithTheirLabels) {
  const std::vector<StepC> expected = ReadCatalogue();
  std::vector<StepC> actual;
  std::vector<bool> built;
  for (const BuiltStepC& step : BuiltSteps()) {
    actual.push_back(step.step);
    built.push_back(step.built);
  }
  ASSERT_EQ(expected.size(), actual.size());
  const std::string diff = StepDifferences(expected, actual, built);
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST(ScriptCatalogue, PendingStepsAreTheUnbuiltOnes) {
  std::set<std::string> routines;
  for (const BuiltStepC& step : BuiltSteps()) {
    routines.insert(step.step.routine);
    EXPECT_FALSE(step.built && kPendingSteps.count(step.step.routine))
        << step.step.routine << " is built now: take it out of kPendingSteps";
  }
  for (const std::string& pending : kPendingSteps)
    EXPECT_TRUE(routines.count(pending)) << pending << " is not a step of the build order";
}

// The reference, read back up to its extensions: its sections in build order, each with its
// functions' names and labels and its wrappers' names and parameters, for the built steps.
std::vector<StepC> ReadReference() {
  std::ifstream in(SourcePath("docs/script-api.md"));
  EXPECT_TRUE(in) << "cannot read docs/script-api.md";
  std::vector<StepC> sections;
  std::string line;
  bool inLibrary = false;
  while (std::getline(in, line)) {
    // The extensions are not the catalogue's: the reference lists them after it.
    if (line == "## Extensions") break;
    // The glossary, the returned tables and the actor classes are sections too; a library's
    // heading names its routine.
    if (line.rfind("## ", 0) == 0) {
      inLibrary = line.ends_with(")");
      const std::size_t open = line.rfind('(');
      if (inLibrary) sections.push_back({line.substr(open + 1, line.size() - open - 2), {}, {}});
      continue;
    }
    if (!inLibrary || line.rfind("- `", 0) != 0) continue;
    const std::size_t paren = line.find('(');
    const std::string name = line.substr(3, paren - 3);
    const std::size_t label = line.rfind("; label ");
    if (label != std::string::npos) {
      sections.back().functions.push_back({name, line.substr(label + 8)});
    } else if (line.ends_with("; reports name no function")) {
      sections.back().functions.push_back({name, ""});
    } else {
      const std::size_t close = line.find(")`");
      sections.back().wrappers.push_back({name, line.substr(paren + 1, close - paren - 1)});
    }
  }
  return sections;
}

TEST(ScriptCatalogue, ReferenceListsEveryBuiltFunctionAndWrapper) {
  const std::vector<StepC> expected = ReadCatalogue();
  const std::vector<BuiltStepC> built = BuiltSteps();
  std::vector<StepC> wanted;
  for (std::size_t i = 0; i < built.size() && i < expected.size(); ++i) {
    if (built[i].built && !built[i].step.functions.empty()) wanted.push_back(expected[i]);
  }
  const std::vector<StepC> reference = ReadReference();
  const std::string order = ListDifferences(Routines(wanted), Routines(reference), "");
  ASSERT_TRUE(order.empty()) << "reference sections:\n" << order;
  std::ostringstream out;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string diff =
        ListDifferences(wanted[i].functions, reference[i].functions, "label") +
        ListDifferences(wanted[i].wrappers, reference[i].wrappers, "parameters");
    if (!diff.empty()) out << wanted[i].routine << ":\n" << diff;
  }
  EXPECT_TRUE(out.str().empty()) << "docs/script-api.md (build the target script_api_docs):\n"
                                 << out.str();
}

using vptest::ScriptApiTest;

// The rows are what the state gets: every built name is a Lua function after the build.
TEST_F(ScriptApiTest, EveryBuiltFunctionAndWrapperIsAGlobalFunction) {
  for (const BuiltStepC& step : BuiltSteps()) {
    std::vector<EntryC> all = step.step.functions;
    all.insert(all.end(), step.step.wrappers.begin(), step.step.wrappers.end());
    for (const EntryC& entry : all) {
      lua_getglobal(L(), entry.name.c_str());
      EXPECT_TRUE(lua_isfunction(L(), -1)) << step.step.routine << " " << entry.name;
      lua_pop(L(), 1);
    }
  }
}

// The first report of a reader in a console ("PopFloat" for "ERROR: PopFloat" and its message)
// with its message line; empty when no reader reported.
struct ReaderReportC {
  std::string reader;
  std::string message;
};

ReaderReportC FirstReaderReport(const std::string& console) {
  static const std::set<std::string> readers = {"PopFloat",     "PopInteger", "PopUnsignedInteger",
                                                "PopBool",      "PopString",  "__PopUserData",
                                                "PopUintVector"};
  std::istringstream lines(console);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("ERROR: ", 0) != 0 || !readers.count(line.substr(7))) continue;
    ReaderReportC report{line.substr(7), ""};
    std::getline(lines, report.message);
    return report;
  }
  return {};
}

// The reader that takes a value of an argument type, and a value it refuses that no other reader
// would take for it. Numbers and strings go both ways (a numeric string is a number, a number is a
// string), so the element types are refused with a table, whose report names the reader that was
// asked; the engine's userdata kinds are refused with a userdata of another library, whose report
// names the kind that was asked for. Tables have no reader of their own: each body tests its
// table, so a number there must draw an error report, and none of an element reader.
struct ArgumentReadC {
  const char* type;
  const char* reader;  // "" for a table's own test
  const char* refused;
  const char* refusal;  // in the reader's message, beyond its name; "" when any message
};

constexpr ArgumentReadC kArgumentReads[] = {
    {"number", "PopFloat", "{}", ""},
    {"integer", "PopInteger", "{}", ""},
    {"unsigned", "PopUnsignedInteger", "{}", ""},
    {"boolean", "PopBool", "{}", ""},
    {"string", "PopString", "{}", ""},
    {"userdata", "__PopUserData", "{}", ""},
    {"GraphMt", "__PopUserData", "io.stdout", "not a GraphMt "},
    {"CurveMt", "__PopUserData", "io.stdout", "not a CurveMt "},
    {"NavPathRefMeta", "__PopUserData", "io.stdout", "not a NavPathRefMeta "},
    {"table", "", "7", ""},
};

// Whether a call's console shows the refusal a value of `read`'s type must draw.
bool Refused(const ArgumentReadC& read, const std::string& console) {
  const ReaderReportC report = FirstReaderReport(console);
  if (*read.reader == '\0')
    return console.find("ERROR: ") != std::string::npos &&
           (report.reader.empty() || report.reader == "PopUintVector");
  return report.reader == read.reader && report.message.find(read.refusal) != std::string::npos;
}

const ArgumentReadC* ArgumentRead(const std::string& type) {
  for (const ArgumentReadC& read : kArgumentReads)
    if (type == read.type) return &read;
  return nullptr;
}

// A row's argument text is what the reference tells a script to pass; the body's readers are what
// the call takes, and nothing else holds the two together. Each row is called on the live object
// with values of its stated types, which no reader may refuse (a number is given a fraction, so an
// integer reader refuses it), and then once for every argument with that value replaced by one the
// stated type's reader refuses: the first reader report of that call must be the stated reader's,
// as the readers take the last argument first and stop at a value they refuse.
using ArgumentTextTest = vptest::LiveObjectTest;

TEST_F(ArgumentTextTest, EveryRowReadsTheTypesItsArgumentTextStates) {
  if (!kChecked) GTEST_SKIP() << "the release build's readers do not report";
  // Rows that cannot be called on the live object this way, and why.
  const std::map<std::string, std::string> excluded = {
      {"CppEnvironmentKill", "ends the world the check runs in"},
  };
  lua_State* state = AreaState(first_);
  const vptest::Unattended unattended;
  const auto call = [&](const ScriptFunctionRowC& row, const std::vector<std::string>& values) {
    KeepLiveObject();
    const std::string code =
        "return " + std::string(row.name) + "(" + vptest::JoinArguments(values) + ")";
    lua_settop(state, 0);
    if (luaL_dostring(state, code.c_str()) != LUA_OK)
      ADD_FAILURE() << code << " raised: " << lua_tostring(state, -1);
    lua_settop(state, 0);
    return TakeConsole();
  };
  std::ostringstream out;
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    const ScriptFunctionRowC& row = *function.row;
    if (excluded.count(row.name)) continue;
    std::vector<vptest::ArgumentEntryC> entries = vptest::ArgumentEntries(row);
    std::vector<std::string> values = LiveValues(row);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // An optional argument ("number?") is given, as a value of its type.
      std::string& type = entries[i].type;
      if (type.ends_with("?")) {
        type.pop_back();
        if (values[i] == "nil") values[i] = "1";
      }
      if (type == "number" && values[i] == "1") values[i] = "1.5";
      // An entity is its identity triple.
      if (type == "table" && entries[i].name == "entity") values[i] = "{" + LiveAddress() + "}";
    }
    const ReaderReportC wellTyped = FirstReaderReport(call(row, values));
    if (!wellTyped.reader.empty()) {
      out << row.name << "(" << row.arguments << "): values of these types drew "
          << wellTyped.reader << wellTyped.message << "\n";
      continue;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ArgumentReadC* read = ArgumentRead(entries[i].type);
      if (read == nullptr) {
        out << row.name << ": no refusal known for the type " << entries[i].type << "\n";
        continue;
      }
      std::vector<std::string> wrong = values;
      wrong[i] = read->refused;
      const std::string console = call(row, wrong);
      if (!Refused(*read, console)) {
        out << row.name << " argument " << i + 1 << " \"" << entries[i].name << " "
            << entries[i].type << "\" given " << read->refused << " drew:\n"
            << (console.empty() ? "nothing\n" : console);
      }
    }
  }
  EXPECT_TRUE(out.str().empty()) << out.str();
}

// A label is only as good as the reports that carry it: called with nothing, every function that
// reads an argument reports the missing value, and its reports name the function by its label (the
// dialogs, should one open, are cancelled). The list reader names no caller, and the synced play
// gives up as soon as its list cannot be read. The release build's readers report nothing.
TEST_F(ScriptApiTest, ACallWithoutItsArgumentsReportsUnderItsLabel) {
  if (!kChecked) GTEST_SKIP() << "the release build's readers do not report";
  const std::set<std::string> unnamed = {"CppSoundEmitPlaySyncedSounds"};
  vptest::ScriptedPerson person;
  std::ostringstream out;
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    if (ArgumentCount(*function.row) == 0 || unnamed.count(function.row->name)) continue;
    lua_settop(L(), 0);
    if (luaL_dostring(L(), (std::string(function.row->name) + "()").c_str()) != LUA_OK)
      out << function.row->name << " raised: " << lua_tostring(L(), -1) << "\n";
    lua_settop(L(), 0);
    const std::string console = TakeConsole();
    if (console.find(function.label) == std::string::npos)
      out << function.row->name << " did not name \"" << function.label << "\":\n" << console;
  }
  EXPECT_TRUE(out.str().empty()) << out.str();
}

// Where a function's reports carry two labels, each part reports under its own: the value that
// cannot be read names the reader's label, the rest of the call the function's other label.
TEST_F(ScriptApiTest, SplitLabelsNameEachReportByItsPart) {
  if (!kChecked) GTEST_SKIP() << "the release build's readers do not report";
  struct CaseC {
    const char* call;   // the last value cannot be read; there are no areas
    const char* read;   // the label of that value's report
    const char* other;  // the label of the reports that follow
  };
  const CaseC cases[] = {
      {"CppAddRotarySpringCollisionConstraint(0, 0, 0, 0, 0, 0, 0, 0, {})",
       "LuaAddRotarySpringCollisionConstraint", "LuaRotaryAddSpringCollisionConstraint"},
      {"CppSetCameraZoomOut(0, {})", "LuaSetZoomOut", "LuaSetCameraZoomOut"},
  };
  for (const CaseC& c : cases) {
    Run(c.call);
    const std::string console = TakeConsole();
    const std::string first = "ERROR: PopFloat\n";
    EXPECT_EQ(console.rfind(first, 0), 0u) << c.call << "\n" << console;
    const std::size_t end = console.find('\n', first.size());
    EXPECT_THAT(console.substr(0, end + 1), testing::EndsWith(std::string(": ") + c.read + "\n"))
        << c.call;
    EXPECT_NE(console.find(c.other, end), std::string::npos) << c.call << "\n" << console;
  }
}

}  // namespace
