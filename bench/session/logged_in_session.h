#pragma once
// A logged-in network session for benchmarks, once for the process: the simulated engine with a
// game instance and its network game system, the stand-in game's scripts, the transport's
// in-memory back-end, the login accepted and the game restored into the world. The plug-in's log
// is silenced. `arguments` join the game's command line (what the plug-in reads once from it).
#include <string>

#include "platform/net/memory_sockets.h"
#include "plugin/core/session/network_game_system.h"
#include "tools/gamehost/game_scripts.h"

namespace Vantorel::Bench {

NetworkGameSystem& LoggedInSession(Net::MemorySockets& sockets, GameHost::GameScripts& scripts,
                                   const std::string& arguments = "");

// The plug-in's options from now on, as its vantorel.ini holds them (in a folder of the process's
// own).
void UseOptions(const std::string& iniText);

}  // namespace Vantorel::Bench
