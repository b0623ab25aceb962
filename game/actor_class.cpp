#include "game/actor_class.h"

#include <vector>

#include "foundation/config.h"

namespace {

TypeList TypeListOf(ActorArgumentE argument) {
  switch (argument) {
    case ActorArgumentE::kNumber: return MakeNumberTypeList();
    case ActorArgumentE::kVector: return MakeNumberNumberTypeList();
    case ActorArgumentE::kInteger: return MakeIntegerTypeList();
    case ActorArgumentE::kNonnegativeInteger: return MakeNonnegativeIntegerTypeList();
  }
  return {};
}

}  // namespace

void BindScriptMethod(const ActorMethodC& method, ScriptMethodTableC& table) {
  std::vector<TypeList> lists;
  lists.reserve(method.arguments.size() + 1);
  for (ActorArgumentE argument : method.arguments) lists.push_back(TypeListOf(argument));
  // The joiner stops at the first empty list: it ends the arguments.
  lists.emplace_back();
  TypeList types;
  TransformTypeList(lists, types, lists.size());
  table[method.name] = ScriptMethodDescC{types, method.name, method.glue, method.resultCount};
}

void RegisterActorScriptClass(const ActorExtC& extension, ScriptVmC* vm,
                              std::span<const ActorMethodC> methods) {
  if (vm == nullptr) return;
  ScriptMethodTableC table;
  for (const ActorMethodC& method : methods) BindScriptMethod(method, table);
  GenerateScriptClass(extension, *vm, table);
}

RefC<ActorExtC> GetActorExtension(const HandleC<ActorC>& actor, const char* caller,
                                  const ScriptAddressC& address) {
  RefC<ActorExtC> extension = actor->GetExtension();
  if (extension.IsNull()) {
    ReportError(VP_METHOD("GetActorExtCastSafe"), " actor accessed did not have extension in: ",
                caller, " envIndex: ", address.envIndex, " actIndex: ", address.actIndex);
  }
  return extension;
}
