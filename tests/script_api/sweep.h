#pragma once
// The sweep over every registered function (sweep_test.cpp).

#include <functional>
#include <string>

struct lua_State;

namespace vptest {

// Called after each call of a sweep with the call's text and its results as text, so a run can
// be recorded and compared with a later one (VORPANE_SWEEP_RECORD, sweep_test.cpp).
using SweepRecordFn = std::function<void(const std::string& call, const std::string& results)>;

// Calls every manifest function in the state with nothing and with each kind of wrong value;
// fails the test when one raises, leaves anything on the stack, or leaves other results than its
// success results or its family's failure result. When `worldIsEmpty`, a function that needs an
// area, actor or object must give exactly its failure result.
void SweepEveryFunction(lua_State* state, bool worldIsEmpty, const SweepRecordFn& record = {});

// The `count` values on top as text: each its type and, for numbers, booleans and strings, its
// value (tables list their keys and values one level deep; userdata only their type).
std::string ResultsText(lua_State* state, int count);

}  // namespace vptest
