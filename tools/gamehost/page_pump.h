#pragma once
// A C++ stand-in of the game scripts' page pump for two of its rows, so that the in-game pages
// talk to the game before the script machine runs the bundle's scripts: every 0.1 s of the
// game's clock it takes up to 32 page commands through VantorelUI_Poll, stopping at the first
// empty text. "srv:" commands go to the server through the network game system's
// SendCharacterPacket as "UI|" + the event without "srv:" + "|" + the payload; "demo:message"
// is logged and answered with the event "demo:echo" through VantorelUI_Emit. Every other
// command is dropped, as the pump drops commands whose owner system is missing. Once a loaded
// game script defines the pump's own system (VantorelWebUISystem), this stand-in steps aside.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/scriptable.h"

namespace GameHost {

class PagePump {
public:
    // Game thread, after each frame; `networkSystem` is null until the plug-in's system exists.
    void AfterFrame(Engine::IScriptable* networkSystem);

private:
    void Dispatch(Engine::IScriptable* networkSystem, const std::string& command);

    std::optional<int64_t> lastRunNs_;
};

}  // namespace GameHost
