/*
 * Turns actor method rows into script method tables and writes the Markdown reference for the
 * actor classes. BindScriptMethod maps each row's argument kinds to type lists and joins them into
 * one declaration, and RegisterActorScriptClass binds a row list into a fresh table and hands it
 * to the class generator for the extension. GetActorExtension fetches an actor's extension and
 * reports when it is absent. ActorClassReference prints the common methods once, taken from the
 * first class, then each class's own rows.
 */
#include "game/actor_class.h"

#include <string>
#include <vector>

#include "foundation/config.h"

namespace {

// A vector argument is declared as two numbers; a value outside the switch gives an empty list,
// which the joiner would take as the end of the arguments.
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
  // Without a script state nothing is bound or generated.
  if (vm == nullptr) return;
  ScriptMethodTableC table;
  for (const ActorMethodC& method : methods) BindScriptMethod(method, table);
  GenerateScriptClass(extension, *vm, table);
}

RefC<ActorExtC> GetActorExtension(const HandleC<ActorC>& actor, const char* caller,
                                  const ScriptAddressC& address) {
  RefC<ActorExtC> extension = actor->GetExtension();
  if (extension.IsNull()) {
    ReportError(VP_METHOD("GetActorExtCastSafe"),
                " actor accessed did not have extension in: ", caller,
                " envIndex: ", address.envIndex, " actIndex: ", address.actIndex);
  }
  return extension;
}

namespace {

// The argument list as the reference writes it: a vector is two numbers.
std::string ArgumentText(std::span<const ActorArgumentE> arguments) {
  // Every method first takes the actor's address; e.g. a vector argument gives "envIndex integer,
  // actIndex integer, x number, y number".
  std::string text = "envIndex integer, actIndex integer";
  for (ActorArgumentE argument : arguments) {
    switch (argument) {
      case ActorArgumentE::kNumber: text += ", number"; break;
      case ActorArgumentE::kVector: text += ", x number, y number"; break;
      case ActorArgumentE::kInteger: text += ", integer"; break;
      case ActorArgumentE::kNonnegativeInteger: text += ", unsigned"; break;
    }
  }
  return text;
}

}  // namespace

std::string ActorClassReference(std::span<const ActorClassC* const> classes) {
  std::string out =
      "\n## Native actor classes\n\n"
      "Each native actor type of the game has a table `lib_` + type name in every area whose type\n"
      "registers it (the demo's \"WobrinWorldC\"). A script calls a method as\n"
      "`lib_TorchCpp.CppSetRGB(envIndex, actIndex, r, g, b)` on an actor created with that type\n"
      "name (`CppCreateActor(envIndex, \"TorchCpp\")`, or `NewNativeActor`); another actor is\n"
      "refused with a report. A method without results answers the number 0 on failure, one with\n"
      "results nothing. Arguments are listed by type, in order.\n";
  auto list = [&out](std::span<const ActorMethodC> methods) {
    for (const ActorMethodC& method : methods) {
      // Result wording: 0 gives "nothing", 1 gives "1 number", 2 gives "2 numbers".
      const int n = method.resultCount;
      const std::string results =
          n == 0 ? "nothing" : std::to_string(n) + (n == 1 ? " number" : " numbers");
      out += std::string("\n- `Cpp") + method.name + "(" + ArgumentText(method.arguments) +
             ")` -> " + results + "\n\n  " + (method.summary != nullptr ? method.summary : "") +
             "\n";
    }
  };
  // ActorMethodTable puts the common methods first in every class: list them once.
  if (!classes.empty()) {
    out += "\n### Common methods of every class\n";
    // The common rows are read from the first class only, since every table made by
    // ActorMethodTable starts with the same ones.
    list(classes.front()->methods.first(kCommonActorMethods));
  }
  for (const ActorClassC* actorClass : classes) {
    out += std::string("\n### ") + actorClass->typeName + "\n";
    // A class with no rows beyond the common ones gets a one-line note instead of an empty list.
    if (actorClass->methods.size() <= kCommonActorMethods)
      out += "\nThe common methods only.\n";
    else
      list(actorClass->methods.subspan(kCommonActorMethods));
  }
  return out;
}
