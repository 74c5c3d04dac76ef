#pragma once
// Library functions whose work inside one call is bounded by the running call's budget:
// string.find, string.match, string.gmatch, string.gsub and table.sort.
#include <lua.hpp>

#include "plugin/packages/lua/step_budget.h"

namespace Vantorel::Scripting {

// Replaces those five functions in the opened string and table libraries. The budget must
// outlive the state.
void OpenBoundedLibraryFunctions(lua_State* L, StepBudget& budget);

// Each takes the budget as its first upvalue (a light userdata).
int BoundedFind(lua_State* L);
int BoundedMatch(lua_State* L);
int BoundedGmatch(lua_State* L);
int BoundedGsub(lua_State* L);
int BoundedSort(lua_State* L);

}  // namespace Vantorel::Scripting
