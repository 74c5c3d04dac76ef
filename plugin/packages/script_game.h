#pragma once
// The script game adapter: ties the Lua resource host to the rest of the plug-in. The core calls
// it every frame, at game stop, for every script event from the server and for the scripts'
// command function. Game thread, except RunCommand (any thread).
#include <cstdint>
#include <string_view>

#include "plugin/packages/bytes.h"

namespace Vantorel::ScriptGame {

// Creates the game-side script state once, then runs or stops the script resources according to
// whether the package service is active.
void Ensure();
// Stops every script resource and releases their hold on the local player.
void Reset();
// Hands one script event from the server to the resource it names.
void OnServerScriptEvent(Packages::ByteView payload);
// A command line ("/name args", UTF-8) for the resources' command table; true when one took it.
bool RunCommand(std::string_view line);

}  // namespace Vantorel::ScriptGame
