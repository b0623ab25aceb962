// The binding kit: the result families, the table pushers, the per-kind component lookup with
// its two reports, the component templates over a kind, and the rows that texts are made from.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/report_text.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

using vptest::ErrorText;

// ---- Rows, texts and families ----------------------------------------------------------------

TEST(ScriptKit, EveryRowUsesTheArgumentVocabulary) {
  // Every registered function's row must keep both its argument text and its result text inside
  // the vocabulary, and the streamed row name tells which row broke it.
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    EXPECT_TRUE(IsScriptArgumentText(function.row->arguments)) << function.row->name;
    EXPECT_TRUE(IsScriptArgumentText(function.row->results)) << function.row->name;
  }
  // Entries are a name then one type word, joined by exactly ", ". The empty text passes, while a
  // missing type, a separator without its space, or a trailing separator fails. The identity
  // macro's entries may lead a text.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"", true},
      {VP_SCRIPT_IDENTITY ", x number", true},
      {"curve CurveMt, t number", true},
      {"x float", false},  // not a word of the vocabulary
      {"x", false},        // no type
      {"x number,y number", false},
      {"x number, ", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsScriptArgumentText(text), valid) << text;
}

// Entry i of the list must carry the family whose enum value is i, so a family's value and its
// place in the list stay interchangeable.
TEST(ScriptKit, FamiliesAreListedInTheirOwnOrder) {
  const auto families = ScriptFamilies();
  for (std::size_t i = 0; i < families.size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(families[i].family), i) << families[i].name;
}

class KitStateTest : public vptest::ScriptApiTest {
 protected:
  // The values a push left on the stack, as dump() shows them, and clears the stack.
  std::string Dump(int count) {
    lua_createtable(L(), count, 0);
    // Moving the new table below the pushed values lets each lua_rawseti pop the top value, so the
    // loop runs from key count down to 1.
    lua_insert(L(), -count - 1);
    for (int key = count; key >= 1; --key) lua_rawseti(L(), -key - 1, key);
    // Setting the global pops the table, which leaves the stack as it was before the push.
    lua_setglobal(L(), "pushed");
    return Eval("pushed");
  }
};

// One results text covers a number, a boolean, a string and a table, so the placeholder family
// shows what each type gets.
TEST_F(KitStateTest, FailureResultsFollowTheFamily) {
  const std::vector<std::pair<ScriptFamilyE, const char*>> cases = {
      {ScriptFamilyE::kAction, "{0}"},
      {ScriptFamilyE::kSilentAction, "{}"},
      {ScriptFamilyE::kGetter, "{}"},
      {ScriptFamilyE::kGetterZero, "{0}"},
      {ScriptFamilyE::kGetterPlaceholders, "{0, false, \"\", 0}"},
      {ScriptFamilyE::kTrueOnFailure, "{true}"},
      {ScriptFamilyE::kMinusOneOnFailure, "{-1}"},
      {ScriptFamilyE::kNoFailure, "{}"},
  };
  for (const auto& [family, expected] : cases) {
    SCOPED_TRACE(FamilyOf(family).name);
    // The returned count is what Dump gathers, so a family that pushes nothing yields {}.
    const int count =
        PushFailureResult(L(), family, "x number, hit boolean, name string, list table");
    EXPECT_EQ(Dump(count), expected);
  }
}

TEST_F(KitStateTest, PushCountsPointsPairsAndTuples) {
  // Pushes flatten: the float counts 1, Vector2 2, the pair 2, the bool 1, the string 1 and the
  // tuple 2, which makes 9.
  const int count = Push(L(), 1.5f, Vector2{2.0f, 3.0f}, std::pair<int, int>(4, 5), true,
                         std::string("s"), std::tuple<int, const char*>(6, "t"));
  EXPECT_EQ(count, 9);
  EXPECT_EQ(Dump(count), "{1.5, 2, 3, 4, 5, true, \"s\", 6, \"t\"}");
}

TEST_F(KitStateTest, ListAndRecordTables) {
  const std::vector<float> numbers = {1.5f, -2.0f};
  const std::vector<std::string> strings = {"a", "b"};
  const std::vector<std::string> none;
  PushList<float>(L(), numbers);
  PushStringList(L(), strings);
  // An empty list still pushes one table, so four tables sit on the stack for Dump(4).
  PushStringList(L(), none);
  PushRecord(L(), "pointX", 1.0f, "isEntry", true, "name", "n", "index", 3u);
  EXPECT_EQ(Dump(4),
            "{{1.5, -2}, {\"a\", \"b\"}, {}, {index=3, isEntry=true, name=\"n\", pointX=1}}");
}

TEST_F(KitStateTest, PairTableStartsAtKeyZeroAndCountsItsHits) {
  // Each pair fills two consecutive keys from 0: 3 and 1 go to keys 0 and 1, and 5 and 0 go to
  // keys 2 and 3. numHits counts pairs, 2, not keys.
  const std::vector<ScriptHitPairC> pairs = {{3, 1}, {5, 0}};
  PushPairTable(L(), pairs);
  lua_setglobal(L(), "hits");
  EXPECT_EQ(Eval("{hits[0], hits[1], hits[2], hits[3], hits[4], hits.numHits}"), "{3, 1, 5, 0, 2}");
  // With no pairs only the numHits=0 field is set.
  PushPairTable(L(), {});
  lua_setglobal(L(), "empty");
  EXPECT_EQ(Eval("empty"), "{numHits=0}");
}

TEST_F(KitStateTest, HitListsAndRunTables) {
  // The callback runs once per index from 0 to count minus 1, each time pushing one element.
  // numHits is added beside the elements.
  PushHitList(L(), 2, [&](std::size_t i) { PushRecord(L(), "dis", static_cast<float>(i)); });
  lua_setglobal(L(), "list");
  EXPECT_EQ(Eval("list"), "{{dis=0}, {dis=1}, numHits=2}");

  // Records 0 and 1 belong to unique id 70 (index 2), record 2 to unique id 9 (index 0).
  const std::vector<ScriptRunC> runs = {{70, 2, 0, 2}, {9, 0, 2, 1}};
  // Each run becomes a table keyed by its unique id, holding its records and its own index and
  // numHits.
  PushRunTables(L(), std::span<const ScriptRunC>(runs), [&](std::size_t record) {
    PushRecord(L(), "record", static_cast<unsigned int>(record));
  });
  lua_setglobal(L(), "runs");
  EXPECT_EQ(Eval("runs[70]"), "{{record=0}, {record=1}, index=2, numHits=2}");
  EXPECT_EQ(Eval("runs[9]"), "{{record=2}, index=0, numHits=1}");
  // With no runs the outer table is empty, with no count field.
  PushRunTables(L(), std::span<const ScriptRunC>(), [](std::size_t) {});
  lua_setglobal(L(), "none");
  EXPECT_EQ(Eval("none"), "{}");
}

// A row marked true becomes a returning wrapper that calls the named function with the row's
// parameters. An unmarked row uses its third text verbatim as the body line.
TEST(ScriptKit, WrapperRowsMakeTheWrapperTextAndTheReference) {
  constexpr ScriptWrapperRowC kWrappers[] = {
      {"GetThing", "window, name", "CppGetThing", true},
      {"EnableThing", "window", "CppSetThingEnabled(window, true)"},
  };
  const ScriptLibraryC library = {"test", "RegisterTestLibrary", {}, kWrappers};
  EXPECT_EQ(ScriptWrapperText(library),
            "function GetThing(window, name)\n  return CppGetThing(window, name)\nend\n"
            "function EnableThing(window)\n  CppSetThingEnabled(window, true)\nend\n");
  // The reference shows a wrapper whose C++ call takes envIndex ahead of the script's own
  // arguments.
  const std::string reference = ScriptApiReference();
  EXPECT_NE(reference.find("- `GetClosestCellWorldCooridnates(wx, wy)` calls "
                           "`CppGetClosestCellWorldCooridnates(envIndex, wx, wy)` and returns"),
            std::string::npos);
}

// ---- Component lookup and templates on a live object -----------------------------------------

// Area 0 holds actor 0 with object 0 (a sprite, an event zorvel and a light) and object 1 (no
// components).
class KitObjectTest : public vptest::AreaWorldTest {
 protected:
  // TakeConsole discards what the creations printed, so each test reads only its own reports.
  KitObjectTest() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    const uint32_t actor = actors.CreateActor(RefC<ActorExtC>());
    actors.CreateObject(actors.GetActor(actor, "test"));
    actors.CreateObject(actors.GetActor(actor, "test"));
    ObjectC& object = *actors.GetActor(actor, "test")->GetObjectA(0);
    const ObjectSpacesC spaces = Area(first_).GetObjectSpaces();
    object.CreateSprite(*spaces.sprites);
    object.CreateEventObject(*spaces.events);
    object.CreateLight(*spaces.lights);
    TakeConsole();
  }
  // The object is looked up again on every use instead of kept, because a later test appends
  // objects to this actor.
  ObjectC& Object(int index) {
    return *Area(first_).GetActorSet()->GetActor(0, "test")->GetObjectA(index);
  }
  SpriteC& Sprite() { return *Object(0).sprite.operator->(); }

  // Calls a body as the dispatcher does, on the arguments pushed by `arguments` (Lua code).
  std::string Call(ScriptBodyFn body, ScriptFamilyE family, const char* results,
                   const std::string& arguments, const char* label = "LuaTest") {
    // The arguments text is run as "return ..." with LUA_MULTRET, so its values become the whole
    // stack the body reads, just as a script call leaves them.
    lua_State* state = AreaState(first_);
    // Clearing first keeps leftovers of an earlier call out of the body's stack.
    lua_settop(state, 0);
    luaL_loadstring(state, ("return " + arguments).c_str());
    lua_call(state, 0, LUA_MULTRET);
    int count = body(state, label);
    // A negative count is the body's failure; it is replaced by the family's failure values, as
    // the dispatcher does.
    if (count < 0) count = PushFailureResult(state, family, results);
    std::string text;
    // luaL_tolstring pushes a string that is popped at once, so the top stays fixed while the loop
    // walks the results. Each result is followed by one space, giving texts such as "0.25 ".
    for (int i = lua_gettop(state) - count + 1; i <= lua_gettop(state); ++i)
      text += std::string(luaL_tolstring(state, i, nullptr)) + " ", lua_pop(state, 1);
    lua_settop(state, 0);
    return text;
  }
};

// Only the envIndex label is added here; callers write the actIndex and obIndex parts themselves.
std::string Quoted(const std::string& indices) { return " envIndex: " + indices; }

TEST_F(KitObjectTest, LookupMakesBothReportsOfAnInvalidObjectAndOneOfAMissingComponent) {
  struct Case {
    const char* name;
    SpriteC* (*lookup)(lua_State*, const char*);
    const char* arguments;
    std::string console;
  };
  // The lambdas turn each template into the plain function pointer that Case holds.
  auto sprite = [](lua_State* s, const char* l) { return GetComponentSafe<kSpriteKind>(s, l); };
  auto fluid = [](lua_State* s, const char* l) {
    return GetComponentSafe<kFluidEmitterKind>(s, l);
  };
  const std::string noObject = ErrorText(
      "ActorC::GetObjectA", " objectIndex: 5 was invalid in call to ActorC::GetObject()!");
  // An invalid object gives three reports, the actor's, GetObjectSafe's and the kind's, while a
  // missing component gives only the kind's.
  const std::vector<Case> cases = {
      {"found", sprite, "0, 0, 0", ""},
      {"invalid object", sprite, "0, 0, 5",
       noObject +
           ErrorText("GetObjectSafe", " object accessed was not valid in call to: LuaTest" +
                                          Quoted("0 actIndex: 0 obIndex: 5")) +
           ErrorText("GetSpriteSafeSpc", " object accessed was not valid in call to: LuaTest" +
                                             Quoted("0 actIndex: 0 obIndex: 5"))},
      {"no sprite", sprite, "0, 0, 1",
       ErrorText("GetSpriteSafeSpc",
                 " object accessed did not have a valid sprite in call to: "
                 "LuaTest" +
                     Quoted("0 actIndex: 0 obIndex: 1"))},
      {"the fluid emitter slot", fluid, "0, 0, 0",
       ErrorText("GetFluidEmitterSafeSpc",
                 " object accessed did not have a valid sprite in call to: LuaTest" +
                     Quoted("0 actIndex: 0 obIndex: 0"))},
  };
  lua_State* state = AreaState(first_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    luaL_loadstring(state, (std::string("return ") + c.arguments).c_str());
    // Exactly three values are kept, because the lookup reads an area, actor and object index.
    lua_call(state, 0, 3);
    SpriteC* found = c.lookup(state, "LuaTest");
    EXPECT_EQ(found != nullptr, c.console.empty());
    // The lookup takes its three indices off the stack whether or not it finds the component.
    EXPECT_EQ(lua_gettop(state), 0);
    EXPECT_EQ(TakeConsole(), c.console);
  }
}

TEST_F(KitObjectTest, ALookupUnderItsOwnNameQuotesWhatItsKindSays) {
  lua_State* state = AreaState(first_);
  lua_settop(state, 0);
  for (int v : {0, 0, 5}) lua_pushnumber(state, v);
  EXPECT_EQ(GetComponentSafe<kEventObjectKind>(state, "LuaTest"), nullptr);
  const std::string console = TakeConsole();
  // GetObjectSafe names the lookup; the lookup quotes envIndex and actIndex only.
  EXPECT_NE(console.find(ErrorText("GetObjectSafe",
                                   " object accessed was not valid in call to: GetEventObjectSafe" +
                                       Quoted("0 actIndex: 0 obIndex: 5"))),
            std::string::npos);
  EXPECT_NE(console.find(ErrorText(
                "GetEventObjectSafe",
                " object accessed was not valid in call to: LuaTest" + Quoted("0 actIndex: 0"))),
            std::string::npos);
  // The overload that fills an address finds the light on object 0 without printing anything.
  ScriptAddressC address;
  for (int v : {0, 0, 0}) lua_pushnumber(state, v);
  EXPECT_NE(GetComponentSafe<kLightKind>(state, "LuaTest", address), nullptr);
  EXPECT_EQ(TakeConsole(), "");
}

// Adapts SetPosition to the shape a component operation takes: the sprite, then the values read
// after the address.
constexpr auto kSetPosition = [](SpriteC& sprite, float x, float y) { sprite.SetPosition(x, y); };

TEST_F(KitObjectTest, ActionsActOnlyWhenEverythingWasReadUnlessTheyGoOnWithDefaults) {
  constexpr ScriptBodyFn strict = ComponentAction<kSpriteKind, &SpriteC::SetOpacity, float>;
  constexpr ScriptBodyFn defaults =
      ComponentActionDefaults<kSpriteKind, &SpriteC::SetOpacity, float>;
  constexpr ScriptBodyFn xy = ComponentAction<kSpriteKind, kSetPosition, float, float>;
  EXPECT_EQ(Call(strict, ScriptFamilyE::kAction, "", "0, 0, 0, 0.5"), "");
  EXPECT_FLOAT_EQ(Sprite().GetOpacity(), 0.5f);
  // Only checked builds refuse a table where a number is wanted. The strict body then fails and
  // leaves the opacity alone, while the defaults body goes on with 0.
  if (kChecked) {
    EXPECT_EQ(Call(strict, ScriptFamilyE::kAction, "", "0, 0, 0, {}"), "0 ");
    EXPECT_FLOAT_EQ(Sprite().GetOpacity(), 0.5f);
    EXPECT_EQ(Call(defaults, ScriptFamilyE::kAction, "", "0, 0, 0, {}"), "");
    EXPECT_FLOAT_EQ(Sprite().GetOpacity(), 0.0f);
  }
  // Object 1 has no sprite, so the action fails with the kAction failure value 0.
  EXPECT_EQ(Call(strict, ScriptFamilyE::kAction, "", "0, 0, 1, 0.5"), "0 ");
  // Without its indices the value is read, and the empty stack would leave the address at
  // object 0 of actor 0 of area 0, which exists: only the bodies that go on with defaults act.
  Sprite().SetOpacity(0.5f);
  EXPECT_EQ(Call(strict, ScriptFamilyE::kAction, "", "0.25"), "0 ");
  EXPECT_FLOAT_EQ(Sprite().GetOpacity(), 0.5f);
  EXPECT_EQ(Call(defaults, ScriptFamilyE::kAction, "", "0.25"), "");
  EXPECT_FLOAT_EQ(Sprite().GetOpacity(), 0.25f);
  // With too few values the call fails, and the kTrueOnFailure family answers true. With the full
  // address it answers nothing and moves the sprite to (3, 4).
  EXPECT_EQ(Call(xy, ScriptFamilyE::kTrueOnFailure, "", "0, 3, 4"), "true ");
  EXPECT_EQ(Call(xy, ScriptFamilyE::kTrueOnFailure, "", "0, 0, 0, 3, 4"), "");
  EXPECT_EQ(Sprite().GetPosition().x, 3.0f);
  EXPECT_EQ(Sprite().GetPosition().y, 4.0f);
  // Object 9 does not exist, so the family's true comes back again.
  EXPECT_EQ(Call(xy, ScriptFamilyE::kTrueOnFailure, "", "0, 0, 9, 3, 4"), "true ");
}

TEST_F(KitObjectTest, GettersPushWhatTheOperationAnswers) {
  constexpr ScriptBodyFn opacity = ComponentGetter<kSpriteKind, &SpriteC::GetOpacity>;
  // A Vector2 answer is pushed as two numbers, x then y.
  constexpr ScriptBodyFn position = ComponentGetter<kSpriteKind, &SpriteC::GetPosition>;
  Sprite().SetOpacity(0.25f);
  Sprite().SetPosition(1.0f, 2.0f);
  EXPECT_EQ(Call(opacity, ScriptFamilyE::kGetter, "opacity number", "0, 0, 0"), "0.25 ");
  EXPECT_EQ(Call(position, ScriptFamilyE::kGetterPlaceholders, "x number, y number", "0, 0, 0"),
            "1 2 ");
  // Object 1 has no sprite, so the placeholder family answers 0 for each number result, while the
  // plain getter below answers nothing.
  EXPECT_EQ(Call(position, ScriptFamilyE::kGetterPlaceholders, "x number, y number", "0, 0, 1"),
            "0 0 ");
  EXPECT_EQ(Call(opacity, ScriptFamilyE::kGetter, "opacity number", "0, 0, 1"), "");
}

TEST_F(KitObjectTest, NoResultBodiesReadPairsAndReportLeftovers) {
  constexpr ScriptBodyFn move = ComponentNoRet<kSpriteKind, kSetPosition, float, float>;
  // The no-result label lets the body check that it used up the stack.
  EXPECT_EQ(Call(move, ScriptFamilyE::kAction, "", "0, 0, 0, 5, 6", kNoRetLabel), "");
  EXPECT_EQ(TakeConsole(), "");
  // The extra 99 below the address is left over. The body still acts on the top five values,
  // moving x to 7, and prints the STOP line about the leftover.
  EXPECT_EQ(Call(move, ScriptFamilyE::kAction, "", "99, 0, 0, 0, 7, 8", kNoRetLabel), "");
  EXPECT_EQ(TakeConsole(), "STOP: top not equal to \n");
  EXPECT_EQ(Sprite().GetPosition().x, 7.0f);
  EXPECT_EQ(Call(move, ScriptFamilyE::kAction, "", "0, 0, 1, 7, 8", kNoRetLabel), "0 ");
  // Two values are too few to reach an object, so the body fails and x stays 7.
  EXPECT_EQ(Call(move, ScriptFamilyE::kAction, "", "1, 2", kNoRetLabel), "0 ");
  EXPECT_EQ(Sprite().GetPosition().x, 7.0f);
}

// A reference from the lookup lasts only until its actor appends an object: bodies look up, act
// and let go within one call, so lookups between creations always find the live object.
TEST_F(KitObjectTest, LookupsBetweenCreationsAlwaysReachTheLiveComponent) {
  constexpr ScriptBodyFn opacity = ComponentAction<kSpriteKind, &SpriteC::SetOpacity, float>;
  // The opacity alternates 0 and 1 across forty appends. Sprite() looks the object up again each
  // time, so it reads what the last call set.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(Call(opacity, ScriptFamilyE::kAction, "", "0, 0, 0, " + std::to_string(i % 2)), "");
    ActorSetC& actors = *Area(first_).GetActorSet();
    actors.CreateObject(actors.GetActor(0, "test"));
    EXPECT_FLOAT_EQ(Sprite().GetOpacity(), static_cast<float>(i % 2));
  }
}

// ---- Kinds that address the thing itself --------------------------------------------------------

// Operations that report on their own take the call: the row's label and the indices read.
constexpr auto kEcho = [](SpriteC&, const ScriptCallC& call, float value) {
  // The answered tuple is pushed as three values: the call's label, the object index read, then
  // the float read after the address.
  return std::tuple{std::string(call.label), call.address.obIndex, value};
};
// A getter answering an optional fails with the row's family when it is empty.
constexpr auto kOpaqueOnly = [](SpriteC& sprite) -> std::optional<float> {
  // An empty optional makes the getter fail, so the row's family supplies the result, for example
  // -1 for kMinusOneOnFailure.
  if (sprite.GetOpacity() < 1.0f) return std::nullopt;
  return sprite.GetOpacity();
};

TEST_F(KitObjectTest, OperationsMayTakeTheCallAndAnswerNothing) {
  // The float template argument is read from the stack after the address and passed to kEcho.
  constexpr ScriptBodyFn echo = ComponentGetter<kSpriteKind, kEcho, float>;
  constexpr ScriptBodyFn opaque = ComponentGetter<kSpriteKind, kOpaqueOnly>;
  EXPECT_EQ(Call(echo, ScriptFamilyE::kGetter, "", "0, 0, 0, 2.5", "LuaEcho"), "LuaEcho 0 2.5 ");
  Sprite().SetOpacity(0.5f);
  EXPECT_EQ(Call(opaque, ScriptFamilyE::kMinusOneOnFailure, "", "0, 0, 0"), "-1 ");
  Sprite().SetOpacity(1.0f);
  EXPECT_EQ(Call(opaque, ScriptFamilyE::kMinusOneOnFailure, "", "0, 0, 0"), "1 ");
}

// From the cases below: two null texts add nothing after GetObjectSafe's report, a message and
// name add one report under the label, and kEnvActOb also quotes all three indices.
constexpr ObjectKindC kQuietObject = {nullptr, nullptr, QuotedIndicesE::kNone};
constexpr ObjectKindC kNamedObject = {" object invalid in call to: ", "LuaNamed()",
                                      QuotedIndicesE::kNone};
constexpr ObjectKindC kQuotingObject = {
    " object accessed was not valid in call to: ", "LuaQuoting()", QuotedIndicesE::kEnvActOb};
// An actor kind carries only a report callback, which gets the label and the address that was
// read.
constexpr ActorKindC kNamedActor = {[](const char* label, const ScriptAddressC& address) {
  ReportError(VP_METHOD(label), " no actor ", address.actIndex);
}};

// Each object kind adds its own words, under the function's label, after GetObjectSafe's report;
// an actor kind adds what its function says after GetActorSafe's.
TEST_F(KitObjectTest, AreaActorAndObjectKindsAddTheirFunctionsReports) {
  const std::string noObject =
      ErrorText("ActorC::GetObjectA",
                " objectIndex: 5 was invalid in call to ActorC::GetObject()!") +
      ErrorText("GetObjectSafe", " object accessed was not valid in call to: LuaTest" +
                                     Quoted("0 actIndex: 0 obIndex: 5"));
  const std::string noActor =
      ErrorText("ActorSetC::GetActor", " lookup index integer was out of range") +
      ErrorText("GetActorSafe",
                " actor accessed was not valid in call to: LuaTest" + Quoted("0 actIndex: 7"));
  // Operations on the object kinds take the object itself, and on the area kind the area.
  constexpr auto kX = [](ObjectC& object) { return object.x; };
  constexpr auto kAnswer = [](AreaC&) { return 1; };
  struct Case {
    const char* name;
    ScriptBodyFn body;
    const char* arguments;
    const char* results;
    std::string console;
  };
  // Actor kinds read two indices and the area kind one. The actor holds objects 0 and 1, so
  // CountAliveObjects answers 2.
  const std::vector<Case> cases = {
      {"object", ComponentGetter<kQuotingObject, kX>, "0, 0, 0", "3 ", ""},
      {"quiet object", ComponentGetter<kQuietObject, kX>, "0, 0, 5", "", noObject},
      {"named object", ComponentGetter<kNamedObject, kX>, "0, 0, 5", "",
       noObject + ErrorText("LuaTest", " object invalid in call to: LuaNamed()")},
      {"quoting object", ComponentGetter<kQuotingObject, kX>, "0, 0, 5", "",
       noObject + ErrorText("LuaTest", " object accessed was not valid in call to: LuaQuoting()" +
                                           Quoted("0 actIndex: 0 obIndex: 5"))},
      {"actor", ComponentGetter<kNamedActor, &ActorC::CountAliveObjects>, "0, 0", "2 ", ""},
      {"no actor", ComponentGetter<kNamedActor, &ActorC::CountAliveObjects>, "0, 7", "",
       noActor + ErrorText("LuaTest", " no actor 7")},
      {"area", ComponentGetter<kAreaKind, kAnswer>, "0", "1 ", ""},
      {"no area", ComponentGetter<kAreaKind, kAnswer>, "9", "",
       ErrorText("WorldC::GetArea",
                 " areaId was out of range in call to WorldC::GetArea(). Index was: 9") +
           // The area lookup names itself in both builds.
           "ERROR: GetAreaSafe\n area accessed was not valid in call to: LuaTest" + Quoted("9") +
           "\n"},
  };
  // Setting x to 3 makes the found-object case answer "3 ".
  Object(0).x = 3.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses kGetter, whose failure pushes nothing, so each failing case answers "".
    EXPECT_EQ(Call(c.body, ScriptFamilyE::kGetter, "", c.arguments), c.results);
    EXPECT_EQ(TakeConsole(), c.console);
  }
}

}  // namespace
