#include "script_api/manifest.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>
#include <string_view>
#include <sstream>

#include "foundation/streams.h"
#include "host/checks.h"
#include "host/script_vm.h"

namespace {

void OpenChecks(ScriptVmC& vm) { RegisterChecks(vm); }

// The 35 steps in the order the area's Lua state receives them. Later libraries take their
// place here by pointing their step at their table.
constexpr AreaBuildStepC kAreaBuildOrder[] = {
    {"BuildSpriteLibrary", &kSpriteLibrary, nullptr},
    {"RegisterCollisionLibrary", &kCollisionLibrary, nullptr},
    {"RegisterPhysicsQueryLibrary", &kPhysicsQueryLibrary, nullptr},
    {"BuildLightObjectLibrary", &kLightObjectLibrary, nullptr},
    {"RegisterLightLibrary", &kLightLibrary, nullptr},
    {"RegisterProjectileLibrary", &kProjectileLibrary, nullptr},
    {"RegisterEventLibrary", &kEventLibrary, nullptr},
    {"RegisterSoundEmitterLibrary", &kSoundEmitterLibrary, nullptr},
    {"RegisterSoundOcclusionLibrary", &kSoundOcclusionLibrary, nullptr},
    {"RegisterAiLibrary", &kAiLibrary, nullptr},
    {"CppSetEnableParticleDebugDraw", &kParticleDebugLibrary, nullptr},
    {"BuildConstraintLibrary", &kConstraintLibrary, nullptr},
    {"RegisterNavZoneLibrary", &kNavZoneLibrary, nullptr},
    {"RegisterObjectLibrary", &kObjectLibrary, nullptr},
    {"BuildUtilityLibrary", &kUtilityLibrary, nullptr},
    {"RegisterActorLibrary", &kActorLibrary, nullptr},
    {"RunEmptyScriptChunk", nullptr, RunEmptyScriptChunk},
    {"BuildInputLibrary", &kInputLibrary, nullptr},
    {"RegisterDebugLibrary", &kDebugLibrary, nullptr},
    {"RegisterSceneLibrary", &kSceneLibrary, nullptr},
    {"BuildGridLibrary", &kGridLibrary, nullptr},
    {"BuildGuiLibrary", &kGuiLibrary, nullptr},
    {"RegisterNavOccluderLibrary", &kNavOccluderLibrary, nullptr},
    {"RegisterNavLibrary", &kNavLibrary, nullptr},
    {"OpenLfsInVm", nullptr, OpenLfsInVm},
    {"RegisterChecks", nullptr, OpenChecks},
    {"RegisterSystemLibrary", &kSystemLibrary, nullptr},
    {"RegisterParticleOccluderLibrary", &kParticleOccluderLibrary, nullptr},
    {"BuildFoliageLibrary", &kFoliageLibrary, nullptr},
    {"RegisterFluidEmitterLibrary", &kFluidEmitterLibrary, nullptr},
    {"RegisterCurveLibrary", &kCurveLibrary, nullptr},
    {"RegisterEnvironmentLibrary", &kEnvironmentLibrary, nullptr},
    {"RegisterNumericLibrary", &kNumericLibrary, nullptr},
    {"RegisterSimProxyLibrary", &kSimProxyLibrary, nullptr},
    {"RegisterGraphLibrary", &kGraphLibrary, nullptr},
};

constexpr const ScriptLibraryC* kExtensionLibraries[] = {&kVpInputLibrary, &kVpWorldLibrary,
                                                         &kVpNavigationLibrary, &kTiledLibrary};

std::string DefaultLabel(const char* name) {
  if (std::strncmp(name, "Vp", 2) == 0) return name;
  const char* rest = std::strncmp(name, "Cpp", 3) == 0 ? name + 3 : name;
  return std::strncmp(name, "Lua", 3) == 0 ? std::string(name) : "Lua" + std::string(rest);
}

// Every registered function is this closure; its upvalue is the function's manifest entry. A
// body that failed leaves its failure result to its row's family.
int CallScriptFunction(lua_State* state) {
  const auto* function =
      static_cast<const ScriptFunctionC*>(lua_touserdata(state, lua_upvalueindex(1)));
  const ScriptFunctionRowC& row = *function->row;
  const int results = row.body(state, function->label.c_str());
  return results >= 0 ? results : PushFailureResult(state, row.family, row.results);
}

const ScriptFunctionC* FindFunction(const ScriptFunctionRowC& row) {
  for (const ScriptFunctionC& function : ScriptFunctions())
    if (function.row == &row) return &function;
  return nullptr;
}

constexpr const char* kArgumentTypes[] = {"number",  "integer",       "unsigned", "boolean",
                                          "string",  "table",         "userdata", "GraphMt",
                                          "CurveMt", "NavPathRefMeta"};

}  // namespace

std::span<const AreaBuildStepC> AreaBuildOrder() { return kAreaBuildOrder; }

std::span<const ScriptLibraryC* const> ExtensionLibraries() { return kExtensionLibraries; }

const std::vector<ScriptFunctionC>& ScriptFunctions() {
  static const std::vector<ScriptFunctionC> functions = [] {
    std::vector<ScriptFunctionC> all;
    const auto add = [&all](const ScriptLibraryC& library) {
      for (const ScriptFunctionRowC& row : library.functions)
        all.push_back({&row, &library, row.label ? row.label : DefaultLabel(row.name)});
    };
    for (const AreaBuildStepC& step : kAreaBuildOrder)
      if (step.library != nullptr) add(*step.library);
    for (const ScriptLibraryC* library : kExtensionLibraries) add(*library);
    return all;
  }();
  return functions;
}

void RegisterScriptFunction(ScriptVmC& vm, const ScriptFunctionC& function) {
  // Lua only hands the entry back to CallScriptFunction, which reads it.
  vm.RegisterFunction(CallScriptFunction, function.row->name,
                      const_cast<ScriptFunctionC*>(&function));
}

void RegisterScriptLibrary(ScriptVmC& vm, const ScriptLibraryC& library) {
  for (const ScriptFunctionRowC& row : library.functions) {
    // Only libraries of the build order have entries; a library outside it is a wiring fault.
    if (const ScriptFunctionC* function = FindFunction(row)) {
      RegisterScriptFunction(vm, *function);
    } else {
      ReportError("RegisterScriptLibrary",
                  " library is not in the area build order: ", library.name,
                  " function: ", row.name);
    }
  }
  if (!library.wrappers.empty()) vm.DoString(ScriptWrapperText(library));
}

void BuildAreaScriptLibraries(ScriptVmC& vm) {
  for (const AreaBuildStepC& step : kAreaBuildOrder) {
    if (step.library != nullptr) RegisterScriptLibrary(vm, *step.library);
    if (step.open != nullptr) step.open(vm);
  }
  for (const ScriptLibraryC* library : kExtensionLibraries) RegisterScriptLibrary(vm, *library);
}

namespace {
int ListCount(const char* list) {
  if (*list == '\0') return 0;
  int count = 1;
  for (const char* c = list; *c != '\0'; ++c) count += *c == ',';
  return count;
}
}  // namespace

std::span<const char* const> ScriptArgumentTypes() { return kArgumentTypes; }

bool IsScriptArgumentText(const char* text) {
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(", ");
    const std::string_view entry = rest.substr(0, comma);
    const std::size_t space = entry.find(' ');
    if (space == 0 || space == std::string_view::npos) return false;
    const std::string_view name = entry.substr(0, space);
    std::string_view type = entry.substr(space + 1);
    if (!type.empty() && type.back() == '?') type.remove_suffix(1);
    for (char c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    bool known = false;
    for (const char* word : kArgumentTypes) known = known || type == word;
    if (!known) return false;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 2);
    if (rest.empty()) return false;
  }
  return true;
}

namespace {
std::string WrapperCall(const ScriptWrapperRowC& wrapper) {
  if (std::strchr(wrapper.call, '(') != nullptr) return wrapper.call;
  return std::string(wrapper.call) + "(" + wrapper.parameters + ")";
}
}  // namespace

std::string ScriptWrapperText(const ScriptLibraryC& library) {
  std::string text;
  for (const ScriptWrapperRowC& wrapper : library.wrappers) {
    text += std::string("function ") + wrapper.name + "(" + wrapper.parameters + ")\n  " +
            (wrapper.returns ? "return " : "") + WrapperCall(wrapper) + "\nend\n";
  }
  return text;
}

int ArgumentCount(const ScriptFunctionRowC& row) { return ListCount(row.arguments); }
int ResultCount(const ScriptFunctionRowC& row) { return ListCount(row.results); }

int RequiredResultCount(const ScriptFunctionRowC& row) {
  int optional = 0;
  for (const char* c = row.results; *c != '\0'; ++c) optional += *c == '?';
  return ResultCount(row) - optional;
}

namespace {

// "name" to its anchor in the reference: "hit pairs" -> "table-hit-pairs".
std::string TableAnchor(const std::string& name) {
  std::string anchor = "table-";
  for (char c : name) anchor += c == ' ' ? '-' : c;
  return anchor;
}

// The summary with each "{table}" turned into a link to that table's description.
std::string LinkedSummary(const char* summary) {
  std::string text = summary != nullptr ? summary : "";
  for (const std::string& name : LinkedResultTables(text.c_str())) {
    const std::string braced = "{" + name + "}";
    text.replace(text.find(braced), braced.size(), "[" + name + "](#" + TableAnchor(name) + ")");
  }
  return text;
}

void WriteLibraryReference(std::ostringstream& out, const ScriptLibraryC& library,
                           const char* heading) {
  out << "\n" << heading << " " << library.name << " (" << library.routine << ")\n\n";
  if (library.about != nullptr) out << library.about << "\n\n";
  for (const ScriptFunctionRowC& row : library.functions) {
    const char* failure = FamilyOf(row.family).reference;
    out << "- `" << row.name << "(" << row.arguments << ")` -> "
        << (*row.results ? row.results : "nothing");
    if (failure != nullptr) out << "; on failure " << failure;
    const std::string& label = FindFunction(row)->label;
    out << (label.empty() ? "; reports name no function" : "; label " + label) << "\n\n  "
        << LinkedSummary(row.summary) << "\n\n";
  }
  if (!library.wrappers.empty()) out << "Lua wrappers:\n\n";
  for (const ScriptWrapperRowC& wrapper : library.wrappers) {
    out << "- `" << wrapper.name << "(" << wrapper.parameters << ")` calls `"
        << WrapperCall(wrapper) << "`" << (wrapper.returns ? " and returns its results" : "")
        << "\n\n  " << LinkedSummary(wrapper.summary) << "\n\n";
  }
}

}  // namespace

std::string ScriptApiReference() {
  std::ostringstream out;
  out << "# Script API reference\n\n"
      << "Written by the `script_api_docs` build target from script_api/manifest.cpp and the\n"
      << "library tables; do not edit by hand. Arguments and results are in Lua order. Every\n"
      << "function is a Lua global and never raises a Lua error: failures are reported on the\n"
      << "error stream as \"ERROR: \" + label and the message, then the failure result shown.\n"
      << "How the parts fit together (areas, objects and components, the frame, units, sprite\n"
      << "order, lights, bodies, navigation, sound, input) is told in [concepts](concepts.md).\n\n"
      << ScriptReferenceGlossary() << "\n## Returned tables\n";
  for (const ScriptResultTableC& table : ScriptResultTables()) {
    out << "\n<a id=\"" << TableAnchor(table.name) << "\"></a>**" << table.name << ".** "
        << table.description << "\n";
  }
  for (const AreaBuildStepC& step : kAreaBuildOrder)
    if (step.library != nullptr) WriteLibraryReference(out, *step.library, "##");
  out << "\n## Extensions\n\n"
      << "Functions beyond the engine's own: every name begins with `Vp`, each library is\n"
      << "registered after the ones above, and a function reports under its own name.\n";
  for (const ScriptLibraryC* library : kExtensionLibraries)
    WriteLibraryReference(out, *library, "###");
  // Each entry ends in a blank line, so a section's end would leave two before the next heading.
  std::string text = out.str();
  for (std::size_t at = text.find("\n\n\n"); at != std::string::npos; at = text.find("\n\n\n", at))
    text.erase(at, 1);
  while (text.ends_with("\n\n")) text.pop_back();
  return text;
}
