#include "bench/scriptface/session_start.h"

#include "platform/engine/game_instance.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/game_thread_natives.h"

namespace ScriptFace {

std::unique_ptr<BenchScripts> StartBundleScripts() {
    Engine::StartEngine();
    RegisterNetworkStandIn();
    AddGameThreadCheck();
    TakeOverRunLater();
    return std::make_unique<BenchScripts>(BundleScriptFiles());
}

}  // namespace ScriptFace
