// The network game system's natives: the script-facing table of its 48 methods, and the bodies
// that belong to the session itself (save loads, delayed script calls) or only forward.
#include "plugin/core/session/network_game_system_natives.h"

#include <charconv>
#include <string_view>

#include "platform/engine/function.h"
#include "platform/win/threads.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/avatars/look_copy.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/sync/copydrive/animation_layer.h"
#include "plugin/sync/copydrive/local_double.h"
#include "plugin/sync/destruction/world_destruction.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/sync/remoteworld/render_set.h"
#include "plugin/sync/vehicles/doors.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/world_vehicles.h"

namespace Vantorel {
namespace {

using Engine::FunctionKind;
using Natives::Bound;
using Natives::Describe;
using Natives::Member;
using Natives::Native;
using Handle = Engine::Handle<Engine::IScriptable>;

// The script method that a delayed call runs: "Call", without arguments or result.
void CallLater(const Handle& callback) {
    Engine::Function* call = Engine::FindMethod(callback->GetType(), Engine::CName("Call"));
    if (!call || !call->Params().empty() || call->ReturnType()) return;
    CallScriptMethodWith(callback.Get(), "Call", nullptr);
}

bool LookBuilt(const Handle& entity) {
    if (!entity) return false;
    Engine::EntityID id{0};
    Engine::ScriptArgument result = Engine::Arg(id);
    CallScriptMethodWith(entity.Get(), "GetEntityID", &result);
    return IsLookBuilt(id);
}

bool LookTest() { return Options().look_test; }
bool LookRestore() { return Options().look_restore; }
bool LookCrowd() { return Options().look_crowd; }

float ConfigNumber(const Engine::String& key, float fallback) {
    return static_cast<float>(GetOption(key, fallback));
}

Engine::String VehicleGridHex(const Handle& entity) { return ReadVehicleDentGrid(entity); }

Engine::String WorldDestructionPoll(NetworkGameSystem& system) {
    SetWorldDestructionGame(&system);
    return PollWorldDestruction();
}

int32_t WorldDestructionApply(NetworkGameSystem& system, const Engine::String& id, const Engine::String& comp,
                              float velocity, float x, float y, float z) {
    SetWorldDestructionGame(&system);
    return ApplyWorldDestruction(id, comp, velocity, x, y, z);
}

}  // namespace

void LogFromScript(const Engine::String& text) {
    if (!Options().thread_log || IsGameThread()) {
        Log::Info("[script] %s", text.c_str());
        return;
    }
    Log::Info("[script] {t%lu} %s", static_cast<unsigned long>(Win::GetCurrentThreadId()), text.c_str());
}

Engine::TweakDBID ParseHexTweakDBID(const Engine::String& hex) {
    std::string_view digits = hex;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return Engine::TweakDBID{error == std::errc() ? value : 0};
}

void NetworkGameSystem::EnqueueLoadLastCheckpoint(const Handle& handler) {
    if (!IsGameThread()) {
        PostToGameThread([self = Engine::Handle<NetworkGameSystem>(this), handler] {
            self->EnqueueLoadLastCheckpoint(handler);
        });
        return;
    }
    loadHandler = handler;
    loadPending = true;
}

void NetworkGameSystem::EnqueueLoadSave(const Handle& handler, int32_t saveIndex) {
    if (!IsGameThread()) {
        PostToGameThread([self = Engine::Handle<NetworkGameSystem>(this), handler, saveIndex] {
            self->EnqueueLoadSave(handler, saveIndex);
        });
        return;
    }
    loadHandler = handler;
    loadPending = true;
    loadSlot = saveIndex;
}

void NetworkGameSystem::RunLater(const Handle& callback, float delay) {
    if (!callback) return;
    runLater.Add([callback] { CallLater(callback); }, delay);
}

void NetworkGameSystem::RunLaterQueue(float dt) {
    std::vector<Task> due = runLater.TakeDue(dt);
    for (Task& call : due) call();
}

std::vector<Natives::NativeMethod> NetworkGameSystemMethods() {
    constexpr FunctionKind kMember = FunctionKind::Member;
    using System = NetworkGameSystem;
    return {
        Describe<Member<&System::EnqueueLoadLastCheckpoint>>("EnqueueLoadLastCheckpoint", kMember,
                                                              {"handle:inkISystemRequestsHandler"}, ""),
        Describe<Member<&System::EnqueueLoadSave>>("EnqueueLoadSave", kMember,
                                                   {"handle:inkISystemRequestsHandler", "Int32"}, ""),
        Describe<Member<&System::SendCharacterPacket>>("SendCharacterPacket", kMember, {"String"}, "Bool"),
        Describe<Native<&LogFromScript>>("Log", kMember, {"String"}, ""),
        Describe<Member<&System::QuitGame>>("QuitGame", kMember, {}, ""),
        Describe<Member<&System::ResolveRemoteEntity>>("ResolveRemoteEntity", kMember, {"String"}, "entEntityID"),
        Describe<Bound<&IsRemoteKnown>>("IsRemoteKnown", kMember, {"String"}, "Bool"),
        Describe<Bound<&SetPuppetMounted>>("SetPuppetMounted", kMember, {"String", "Bool"}, ""),
        Describe<Member<&System::SetSlowWalk>>("SetSlowWalk", kMember, {"Bool"}, ""),
        Describe<Member<&System::SlowWalk>>("SlowWalk", kMember, {}, "Bool"),
        Describe<Bound<&SetPuppetDown>>("SetPuppetDown", kMember, {"String", "Bool"}, ""),
        Describe<Native<&ParseHexTweakDBID>>("ParseHexTweakDBID", kMember, {"String"}, "TweakDBID"),
        Describe<Native<&VPuppetsEnabled>>("VPuppetsEnabled", kMember, {}, "Bool"),
        Describe<Native<&AvatarMode>>("AvatarMode", kMember, {}, "String"),
        Describe<Native<&AvatarBench>>("AvatarBench", kMember, {}, "Bool"),
        Describe<Member<&System::IsRemoteEntity>>("IsRemoteEntity", kMember, {"entEntityID"}, "Bool"),
        Describe<Native<&CaptureLook>>("CaptureLook", kMember, {"handle:IScriptable", "Bool"}, "String"),
        Describe<Native<&ApplyLook>>("ApplyLook", kMember, {"handle:entEntity", "String"}, "Int32"),
        Describe<Native<&LookBuilt>>("LookBuilt", kMember, {"handle:entEntity"}, "Bool"),
        Describe<Bound<&DriveDouble>>("DriveDouble", kMember,
                                      {"handle:entEntity", "Vector4", "Float", "Float", "Int32", "Int32"}, "Bool"),
        Describe<Bound<&ReleaseDouble>>("ReleaseDouble", kMember, {}, ""),
        Describe<Native<&LookTest>>("LookTest", kMember, {}, "Bool"),
        Describe<Native<&LookRestore>>("LookRestore", kMember, {}, "Bool"),
        Describe<Native<&LookCrowd>>("LookCrowd", kMember, {}, "Bool"),
        Describe<Bound<&RespawnRemote>>("RespawnRemote", kMember, {"String"}, ""),
        Describe<Bound<&DriveRemote>>("DriveRemote", kMember, {"entEntityID", "Bool"}, ""),
        Describe<Bound<&HoldCopyAction>>("HoldCopyAction", kMember, {"entEntityID", "Float"}, ""),
        Describe<Bound<&LayerPause>>("LayerPause", kMember, {"entEntityID", "Float"}, ""),
        Describe<Bound<&OwnTraversal>>("OwnTraversal", kMember, {"String"}, ""),
        Describe<Native<&AnimLayerOn>>("AnimLayerOn", kMember, {}, "Bool"),
        Describe<Native<&AnimLayerItp>>("AnimLayerItp", kMember, {}, "Bool"),
        Describe<Bound<&LayerStrike>>("LayerStrike", kMember, {"entEntityID", "Int32", "Int32"}, "Bool"),
        Describe<Native<&Doors::Enabled>>("DoorsSync", kMember, {}, "Bool"),
        Describe<Native<&Doors::Attach>>("DoorAttach", kMember, {"handle:entEntity"}, "String"),
        Describe<Native<&Doors::Key>>("DoorKey", kMember, {"entEntityID"}, "String"),
        Describe<Native<&Doors::Detach>>("DoorDetach", kMember, {"String"}, ""),
        Describe<Native<&Doors::Local>>("DoorLocal", kMember, {"String", "Bool", "Bool"}, "Int32"),
        Describe<Native<&Doors::Take>>("DoorTake", kMember, {}, "String"),
        Describe<Native<&Doors::Desired>>("DoorDesired", kMember, {"String"}, "Int32"),
        Describe<Native<&Doors::Backlog>>("DoorBacklog", kMember, {}, "Bool"),
        Describe<Native<&Doors::Remote>>("DoorRemote", kMember, {"String", "Int32", "Bool"}, "Int32"),
        Describe<Member<&System::RunLater>>("RunLater", kMember, {"handle:IScriptable", "Float"}, ""),
        Describe<Native<&IsGameThread>>("OnGameThread", kMember, {}, "Bool"),
        Describe<Native<&ConfigNumber>>("ConfigNumber", kMember, {"String", "Float"}, "Float"),
        Describe<Native<&VehicleGridHex>>("VehicleGridHex", kMember, {"handle:entEntity"}, "String"),
        Describe<Native<&SetPassengerCameraSeated>>("PassengerCameraSeat", kMember, {"Bool"}, ""),
        Describe<Bound<&WorldDestructionPoll>>("WorldDestructionPoll", kMember, {}, "String"),
        Describe<Bound<&WorldDestructionApply>>("WorldDestructionApply", kMember,
                                                {"String", "String", "Float", "Float", "Float", "Float"}, "Int32"),
    };
}

}  // namespace Vantorel
