#pragma once
// Native actor types reach the scripts as generated classes. For one type and one area state,
// GenerateScriptClass publishes the type's methods in the global table "lib_" + type name
// (each as "Cpp" + method name) and then calls the scripts' "_DeclareCppExtActors", which
// builds the script-side class from that table and the declared argument types and result
// counts.

#include <map>
#include <string>

#include "host/script_args.h"

class ScriptVmC;

struct ScriptMethodDescC {
  TypeList argumentTypes;
  std::string functionName;  // starts as the method name; gains the "Cpp" prefix when published
  lua_CFunction glue = nullptr;
  int resultCount = 0;
};

// Keyed by method name, in byte order.
using ScriptMethodTableC = std::map<std::string, ScriptMethodDescC>;

void GenerateScriptClass(const std::string& typeName, ScriptVmC& wrapper,
                         ScriptMethodTableC& methods);
