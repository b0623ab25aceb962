#pragma once
// A Lua file run once in a state of its own, whose globals are then read as settings
// ("Config.lua", area files). The object exists even when the file failed to run: callers test
// IsLoaded, and every reader of a file that did not load reports and returns false.

#include <string>

#include "foundation/ref.h"
#include "host/script_vm.h"

class ScriptFileC {
 public:
  explicit ScriptFileC(const std::string& path);
  ~ScriptFileC();
  ScriptFileC(const ScriptFileC&) = delete;
  ScriptFileC& operator=(const ScriptFileC&) = delete;

  bool IsLoaded() const { return loaded_; }
  // Why it did not load; empty when it did.
  const std::string& GetLoadError() const { return vm_->GetFileError(); }
  bool GetString(const std::string& name, std::string& out);
  bool GetUnsigned(const std::string& name, unsigned int& out);
  bool GetBool(const std::string& name, bool& out);
  bool HasVariable(const std::string& name);
  bool ReportInvalidScriptFile(const std::string& name);

 private:
  // Made here and deleted by the destructor; the reference never frees it by itself.
  RefC<ScriptVmC> vm_;
  bool loaded_ = false;
};
