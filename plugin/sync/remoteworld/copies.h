#pragma once
// The remote copy tick: once a frame every remote player's copy follows its history, sampled at
// the server's time less a smoothed render delay, through the copy drive or the AI mover; its
// heading, crouch and aim follow by script calls; copies that sit or lie are left to the scripts'
// guard; a copy whose history jumped is put at its new place; copies step aside from a car the
// local player drives slowly; and `vantorel_puppets.csv` records the copies with the option
// puppet_log. Game thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/value_types.h"
#include "plugin/sync/common/diagnostic_table.h"
#include "plugin/sync/copydrive/animation_layer.h"

namespace Vantorel {

class NetworkGameSystem;

struct CopyTickState {
    float configTimer = 0;   // s to the next configuration check
    float settleTimer = 0;   // s for which copy-drive copies wait after the local player moved
    Engine::Vector4 lastLocalPosition{0, 0, 0, 0};
    DiagnosticTable puppetTable;
    std::string tableFolder;  // where the table goes; the plug-in's folder when empty
    float tableFlushTimer = 0;
    std::vector<uint64_t> movedWhileMounted;  // mounted players that moved, told to the scripts
    std::string configSummary;                // the last one logged
    AnimLayerTuning layerTuning;
};

// Tick step.
void UpdateRemoteCopies(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
