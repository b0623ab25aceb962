// The whole script API held against its checked-in catalogue, registered_functions.txt: the
// steps of the area's library build, every function each step registers (name, order, report
// label), the Lua wrappers it defines, the reference docs/script-api.md and the live state.
// A failure prints a readable difference per step: missing, extra, out of order, wrong label.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script_api/manifest.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/scripted_person.h"

namespace {

// Steps whose libraries are still being written. They may be missing from the build order; once
// a step is built it is compared like every other, and it must then leave this set.
const std::set<std::string> kPendingSteps = {
    "RegisterPhysicsQueryLibrary", "RegisterProjectileLibrary",  "RegisterAiLibrary",
    "CppSetEnableParticleDebugDraw", "BuildConstraintLibrary",   "RegisterNavZoneLibrary",
    "RegisterNavOccluderLibrary",    "RegisterNavLibrary",       "RegisterFluidEmitterLibrary",
};

// A function (name, report label) or a wrapper (name, parameters).
struct EntryC {
  std::string name;
  std::string detail;
};

struct StepC {
  std::string routine;
  std::vector<EntryC> functions;
  std::vector<EntryC> wrappers;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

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
    const bool inStep = known && f[0] != "step" && !steps.empty() &&
                        f[1] == std::to_string(steps.size());
    if (known && f[0] == "step" && f[1] == std::to_string(steps.size() + 1)) {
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

// The names of `a` that keep their relative order in `b` (a longest common subsequence).
std::set<std::string> InOrder(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::vector<int>> length(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      length[i][j] = a[i] == b[j] ? length[i + 1][j + 1] + 1
                                  : std::max(length[i + 1][j], length[i][j + 1]);
  std::set<std::string> kept;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      kept.insert(a[i]);
      ++i, ++j;
    } else if (length[i + 1][j] >= length[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return kept;
}

// One line per difference between the catalogue's entries and the built ones; "" when equal.
// `detail` names what the second field is ("label", "parameters").
std::string Differences(const std::vector<EntryC>& expected, const std::vector<EntryC>& actual,
                        const char* detail) {
  std::map<std::string, std::size_t> expectedAt, actualAt;
  std::vector<std::string> expectedNames, actualNames;
  for (std::size_t i = 0; i < expected.size(); ++i) expectedAt.emplace(expected[i].name, i);
  for (std::size_t i = 0; i < actual.size(); ++i) actualAt.emplace(actual[i].name, i);
  for (const EntryC& e : expected)
    if (actualAt.count(e.name)) expectedNames.push_back(e.name);
  for (const EntryC& a : actual)
    if (expectedAt.count(a.name)) actualNames.push_back(a.name);
  const std::set<std::string> inOrder = InOrder(expectedNames, actualNames);
  std::ostringstream out;
  for (const EntryC& e : expected) {
    const auto found = actualAt.find(e.name);
    if (found == actualAt.end()) {
      out << "  missing " << e.name << " (" << detail << " \"" << e.detail << "\")\n";
      continue;
    }
    if (!inOrder.count(e.name)) {
      out << "  out of order " << e.name << ": position " << found->second + 1 << ", expected "
          << expectedAt[e.name] + 1 << "\n";
    }
    if (actual[found->second].detail != e.detail) {
      out << "  wrong " << detail << " " << e.name << ": \"" << actual[found->second].detail
          << "\", expected \"" << e.detail << "\"\n";
    }
  }
  for (const EntryC& a : actual)
    if (!expectedAt.count(a.name)) out << "  extra " << a.name << "\n";
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (actualAt[actual[i].name] != i) out << "  registered twice " << actual[i].name << "\n";
  return out.str();
}

// Compares every built step, and every step not pending, with the catalogue.
std::string StepDifferences(const std::vector<StepC>& expected,
                            const std::vector<StepC>& actual, const std::vector<bool>& built) {
  std::ostringstream out;
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (!built[i] && kPendingSteps.count(expected[i].routine)) continue;
    std::string diff = built[i] ? "" : "  not built\n";
    diff += Differences(expected[i].functions, actual[i].functions, "label");
    diff += Differences(expected[i].wrappers, actual[i].wrappers, "parameters");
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
  const std::string diff = Differences(Routines(expected), Routines(actual), "");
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

// The reference, read back: its sections in build order, each with its functions' names and
// labels and its wrappers' names and parameters, for the built steps.
std::vector<StepC> ReadReference() {
  std::ifstream in(SourcePath("docs/script-api.md"));
  EXPECT_TRUE(in) << "cannot read docs/script-api.md";
  std::vector<StepC> sections;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      const std::size_t open = line.rfind('(');
      sections.push_back({line.substr(open + 1, line.size() - open - 2), {}, {}});
      continue;
    }
    if (sections.empty() || line.rfind("- `", 0) != 0) continue;
    const std::size_t paren = line.find('(');
    const std::string name = line.substr(3, paren - 3);
    const std::size_t label = line.rfind("; label ");
    if (label != std::string::npos) {
      sections.back().functions.push_back({name, line.substr(label + 8)});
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
  const std::string order = Differences(Routines(wanted), Routines(reference), "");
  ASSERT_TRUE(order.empty()) << "reference sections:\n" << order;
  std::ostringstream out;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string diff = Differences(wanted[i].functions, reference[i].functions, "label") +
                             Differences(wanted[i].wrappers, reference[i].wrappers, "parameters");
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

// A label is only as good as the reports that carry it: called with nothing, every function
// that reads an argument reports the missing value, and its reports name the function by its
// label (the dialogs, should one open, are cancelled). The list reader names no caller, and the
// synced play gives up as soon as its list cannot be read.
TEST_F(ScriptApiTest, ACallWithoutItsArgumentsReportsUnderItsLabel) {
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

}  // namespace
