#pragma once
// The engine that the stand-in game has when it loads the game's scripts, made in this process:
// the stand-in engine's own types (Engine::StartEngine, as gamehost starts it), then what the
// plug-in's type table holds that they lack (classes with their parents, flags and instances,
// member and static functions with parameter and result types and handlers that do nothing,
// properties, global functions, both name maps), then the C++ stand-ins that gamehost installs
// before it loads the scripts (GameHost::GameScripts::Install). Nothing of it ever runs: the
// handlers are there for the script machine's binder to bind to.
#include <string>
#include <vector>

#include "tools/reds/check/type_table.h"

namespace Reds {

// Idempotent: a second call adds only what is still missing. Returns what could not be made
// ("FUNCTION: unknown type T"), which would make the machine's view differ from the game's.
std::vector<std::string> PrepareGameEngine(const TypeTable& table);

}  // namespace Reds
