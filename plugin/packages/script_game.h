#pragma once
// The script game adapter: ties the Lua resource host to the rest of the plug-in. The core calls
// it every frame, at game stop, for every script event from the server and for the scripts'
// command function; the page bridge calls it for page messages addressed to resources. Before
// the first frame on the game thread every entry point does nothing (and answers false).
#include <string>
#include <string_view>

#include "plugin/packages/bytes.h"

namespace Vantorel::ScriptGame {

// Game thread, once a frame: creates the script state on the first call, then ticks the
// resources while the package service is active and unloads them all once it is not.
void Ensure();
// Game thread, at game stop: stops every resource and lets go of the local player.
void Reset();
// Game thread: one script event from the server for the resource it names. Refused events are
// logged at most 5 at once, then once a second.
void OnServerScriptEvent(Packages::ByteView payload);
// Any thread: a command line ("/name args", UTF-8); true when a resource's command takes it.
bool RunCommand(std::string_view line);
// Any thread: a page message whose target is "lua:" + resource + ":" + event.
bool DeliverUiMessage(std::string_view target, std::string_view argument);

// The resources' tick time: ms of the game's steady clock since its first reading.
double NowMs();

}  // namespace Vantorel::ScriptGame
