#include "bench/scriptface/session_start.h"

#include "platform/engine/added_fields.h"
#include "platform/engine/class_type.h"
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

void SetConnected(const Engine::Handle<Engine::IScriptable>& network) {
    const Engine::AddedField* field = network->GetNativeType()->FindAddedField("FullyConnected");
    if (field)
        *static_cast<bool*>(Engine::AddedFieldValue(network.Get(), *field)) = true;
}

}  // namespace ScriptFace
