#include "bench/scriptface/session_start.h"

#include "platform/engine/added_fields.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/game_thread_natives.h"

namespace ScriptFace {

namespace {

const char* const kSwitch = "VantorelMP_IsActive";

}  // namespace

std::unique_ptr<BenchScripts> StartBundleScripts(bool nativeSwitch) {
    Engine::StartEngine();
    RegisterNetworkStandIn();
    if (nativeSwitch) {
        Engine::DefineScriptGlobal(kSwitch, {{}, "Bool"}, [](Engine::IScriptable*, void* const*, void* result) {
            // A caller that drops the answer may pass no result, so the body writes only when
            // there is a place for it.
            if (result) *static_cast<bool*>(result) = true;
        });
    }
    AddGameThreadCheck();
    TakeOverRunLater();
    return std::make_unique<BenchScripts>(BundleScriptFiles());
}

void StopNativeSwitch() {
    Engine::TypeSystem::Get().UnregisterFunction(Engine::CName(kSwitch));
}

void SetConnected(const Engine::Handle<Engine::IScriptable>& network) {
    // The flag is a field added to the native type, so it is looked up by name; without such a
    // field the call changes nothing and reports nothing.
    const Engine::AddedField* field = network->GetNativeType()->FindAddedField("FullyConnected");
    if (field)
        *static_cast<bool*>(Engine::AddedFieldValue(network.Get(), *field)) = true;
}

PlayedStart StartPlayedSession(Engine::EntityID player) {
    PlayedStart start;
    start.scripts = StartBundleScripts(true);
    start.scripts->Recording().Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    Engine::CreateGameInstance();
    start.network = CreateNetworkSystem();
    SetConnected(start.network);
    start.player = Engine::SpawnLocalPlayer(player, {0, 0, 0, 1});
    Engine::SetCameraPosition({0, 0, 1.6f, 1});
    Engine::SetCameraForward({0, 1, 0, 0});
    return start;
}

bool CharacterPlaying() {
    // Stays false when the character system isn't found, so a missing system reads as not playing.
    bool playing = false;
    Engine::Handle<Engine::IScriptable> characters = Engine::FindScriptableSystem(Engine::CName("Vantorel.Characters.VantorelCharacterSystem"));
    Engine::ScriptArgument result = Engine::Arg(playing);
    if (characters) Engine::CallMethod(&Engine::ExecuteFunction, characters.Get(), Engine::CName("IsPlaying"), &result, {});
    return playing;
}

}  // namespace ScriptFace
