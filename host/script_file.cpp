/*
 * Reads typed globals from a script file that is run once in its own VM, and refuses every read
 * when the run failed.
 */
#include "host/script_file.h"

#include <cmath>

#include "foundation/stream_line.h"
#include "foundation/streams.h"

ScriptFileC::ScriptFileC(const std::string& path) : vm_(new ScriptVmC()) {
  vm_->Initialize();
  // If Initialize left no state, DoFile reports that and returns false, so loaded_ stays false.
  loaded_ = vm_->DoFile(path);
  if (!loaded_) WriteErrorLine("ERROR: failed to load script file: ", path);
}

ScriptFileC::~ScriptFileC() {
  gDebugStream << "DEBUG: releasing script vm" << LineEnd;
  vm_->Release();
  vm_.Delete();
}

bool ScriptFileC::ReportInvalidScriptFile(const std::string& name) {
  WriteErrorLine("ERROR: cannot get variable: ", name, " from invalid script file");
  return false;
}

// Unlike the readers, this does not test loaded_.
bool ScriptFileC::HasVariable(const std::string& name) { return vm_->HasGlobal(name); }

bool ScriptFileC::GetString(const std::string& name, std::string& out) {
  if (!loaded_) return ReportInvalidScriptFile(name);
  bool found = false;
  out = vm_->GetGlobalString(name, found);
  return found;
}

bool ScriptFileC::GetBool(const std::string& name, bool& out) {
  if (!loaded_) return ReportInvalidScriptFile(name);
  bool found = false;
  out = GetGlobalValue<bool>(*vm_, name, &found);
  return found;
}

bool ScriptFileC::GetUnsigned(const std::string& name, unsigned int& out) {
  if (!loaded_) return ReportInvalidScriptFile(name);
  bool found = false;
  const float value = GetGlobalValue<float>(*vm_, name, &found);
  // NaN and infinities fail the whole-number test; 2^32 and above keep their low 32 bits.
  if (found && value - std::floor(value) == 0.0f && value >= 0.0f) {
    // Example: 5e9 is exact in a float and gives 5000000000 - 4294967296 = 705032704; -0.0 passes
    // the tests and gives 0.
    out = static_cast<unsigned int>(
        static_cast<unsigned long long>(std::fmod(static_cast<double>(value), 4294967296.0)));
    return true;
  }
  WriteErrorLine("ERROR: ", name, " was not an unsigned integer or was not found");
  return false;
}
