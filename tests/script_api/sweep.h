#pragma once
// The sweep over every registered function (sweep_test.cpp).

struct lua_State;

namespace vptest {

// Calls every manifest function in the state with nothing and with each kind of wrong value;
// fails the test when one raises, leaves anything on the stack, or leaves other results than its
// success results or its family's failure result. When `worldIsEmpty`, a function that needs an
// area, actor or object must give exactly its failure result.
void SweepEveryFunction(lua_State* state, bool worldIsEmpty);

}  // namespace vptest
