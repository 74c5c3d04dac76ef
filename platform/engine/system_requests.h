#pragma once
// The game's system-requests handler ("inkISystemRequestsHandler"): the menu object through
// which scripts ask the game to load a save game, by its script methods "LoadSavedGame"
// (slot: Int32) and "LoadLastCheckpoint" (Bool). This machine has no save games: a request is
// recorded and handed to the listener that the host (the stand-in game) installs.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/scriptable.h"

namespace Engine {

struct SaveLoadRequest {
    bool lastCheckpoint = false;
    int32_t slot = -1;  // for a save game
    bool operator==(const SaveLoadRequest&) const = default;
};

class SystemRequestsHandler final : public IScriptable {
public:
    Class* GetNativeType() override;
};

// Registers the class and its two script methods (with the engine's own classes).
void RegisterSystemRequestsHandler();

using SaveLoadListener = std::function<void(const SaveLoadRequest&)>;

// Called on the requesting thread for every request from now on; an empty one stops it.
void SetSaveLoadListener(SaveLoadListener listener);

// Every request so far, oldest first.
std::vector<SaveLoadRequest> RecordedSaveLoads();

}  // namespace Engine
