// The network game system's natives: the script-facing table of its 48 methods in their order
// (the rows whose bodies are the sync features' come from the frame features), and the bodies
// that belong to the session itself (save loads, delayed script calls) or only forward.
#include "plugin/core/session/network_game_system_natives.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/engine/function.h"
#include "platform/win/threads.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/frame_features.h"

namespace Vantorel {
namespace {

using Engine::FunctionKind;
using Natives::Describe;
using Natives::Member;
using Natives::Native;
using Handle = Engine::Handle<Engine::IScriptable>;

// The script method that a delayed call runs: "Call", without arguments or result.
void CallLater(const Handle& callback) {
    // The handle is dereferenced unchecked, which holds because RunLater has already turned empty
    // callbacks away.
    Engine::Function* call = Engine::FindMethod(callback->GetType(), Engine::CName("Call"));
    // The call below passes no arguments and expects no result, so a "Call" with another signature
    // is skipped silently, just like a missing one.
    if (!call || !call->Params().empty() || call->ReturnType()) return;
    CallScriptMethodWith(callback.Get(), "Call", nullptr);
}

bool LookTest() { return Options().look_test; }
bool LookRestore() { return Options().look_restore; }
bool LookCrowd() { return Options().look_crowd; }

float ConfigNumber(const Engine::String& key, float fallback) {
    return static_cast<float>(GetOption(key, fallback));
}

// The row of the features' native `name`; an empty one, left out of the table, when they lack it.
Natives::NativeMethod FeatureMethod(const std::vector<Natives::NativeMethod>& features, std::string_view name) {
    auto found = std::find_if(features.begin(), features.end(),
                              [name](const Natives::NativeMethod& method) { return name == method.name; });
    // An empty row has no handler, and that is the mark by which NetworkGameSystemMethods drops it
    // from the finished table.
    if (found == features.end()) return {};
    return *found;
}

}  // namespace

void LogFromScript(const Engine::String& text) {
    if (!Options().thread_log || IsGameThread()) {
        // The script's text is passed as an argument and not as the format, so a percent sign in
        // it is printed as it stands.
        Log::Info("[script] %s", text.c_str());
        return;
    }
    Log::Info("[script] {t%lu} %s", static_cast<unsigned long>(Win::GetCurrentThreadId()), text.c_str());
}

Engine::TweakDBID ParseHexTweakDBID(const Engine::String& hex) {
    std::string_view digits = hex;
    // std::from_chars does not accept a base prefix for hexadecimal, so with "0x1F" it would stop
    // after the 0 and yield 0 instead of 31.
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The end position is not looked at, so trailing text is ignored: "1Fzz" gives 31. An empty
    // text fails as an invalid argument and seventeen F digits as out of range, and both give 0.
    return Engine::TweakDBID{error == std::errc() ? value : 0};
}

void NetworkGameSystem::EnqueueLoadLastCheckpoint(const Handle& handler) {
    // The load fields are plain members without a lock, so they are written on the game thread
    // alone. From another thread the method posts itself and takes the lower path when the task
    // runs; the captured handles keep the system and the handler alive until then.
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
    // Same detour as for the checkpoint, with the slot number copied into the task. There is one
    // set of load fields and no list, so a second request made before the first is carried out
    // replaces it.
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
    // The stored closure holds its own handle to the callback, so the script object lives until
    // the call has been made or GameStop clears the list.
    runLater.Add([callback] { CallLater(callback); }, delay);
}

void NetworkGameSystem::RunLaterQueue(float dt) {
    // Due calls are moved out of the list before any of them runs, so a callback that calls
    // RunLater again adds to the list and does not disturb the vector being walked here.
    std::vector<Task> due = runLater.TakeDue(dt);
    for (Task& call : due) call();
}

// Joins the session's own natives with those of the features into one table. The string given to
// Describe is the name scripts use and may differ from the C++ name: IsGameThread is offered as
// "OnGameThread". The type names beside it must match the C++ signature, with an empty result name
// for a function that returns nothing.
std::vector<Natives::NativeMethod> NetworkGameSystemMethods() {
    constexpr FunctionKind kMember = FunctionKind::Member;
    using System = NetworkGameSystem;
    // Fetched once and then searched by name for each feature row, so the order in which the
    // features list their methods has no influence on the table.
    std::vector<Natives::NativeMethod> features = PluginFrameFeatures().SystemMethods();
    auto feature = [&features](std::string_view name) { return FeatureMethod(features, name); };
    std::vector<Natives::NativeMethod> methods = {
        Describe<Member<&System::EnqueueLoadLastCheckpoint>>("EnqueueLoadLastCheckpoint", kMember,
                                                              {"handle:inkISystemRequestsHandler"}, ""),
        Describe<Member<&System::EnqueueLoadSave>>("EnqueueLoadSave", kMember,
                                                   {"handle:inkISystemRequestsHandler", "Int32"}, ""),
        Describe<Member<&System::SendCharacterPacket>>("SendCharacterPacket", kMember, {"String"}, "Bool"),
        Describe<Native<&LogFromScript>>("Log", kMember, {"String"}, ""),
        Describe<Member<&System::QuitGame>>("QuitGame", kMember, {}, ""),
        Describe<Member<&System::ResolveRemoteEntity>>("ResolveRemoteEntity", kMember, {"String"}, "entEntityID"),
        feature("IsRemoteKnown"),
        feature("SetPuppetMounted"),
        Describe<Member<&System::SetSlowWalk>>("SetSlowWalk", kMember, {"Bool"}, ""),
        Describe<Member<&System::SlowWalk>>("SlowWalk", kMember, {}, "Bool"),
        feature("SetPuppetDown"),
        Describe<Native<&ParseHexTweakDBID>>("ParseHexTweakDBID", kMember, {"String"}, "TweakDBID"),
        feature("VPuppetsEnabled"),
        feature("AvatarMode"),
        feature("AvatarBench"),
        Describe<Member<&System::IsRemoteEntity>>("IsRemoteEntity", kMember, {"entEntityID"}, "Bool"),
        feature("CaptureLook"),
        feature("ApplyLook"),
        feature("LookBuilt"),
        feature("DriveDouble"),
        feature("ReleaseDouble"),
        Describe<Native<&LookTest>>("LookTest", kMember, {}, "Bool"),
        Describe<Native<&LookRestore>>("LookRestore", kMember, {}, "Bool"),
        Describe<Native<&LookCrowd>>("LookCrowd", kMember, {}, "Bool"),
        feature("RespawnRemote"),
        feature("DriveRemote"),
        feature("HoldCopyAction"),
        feature("LayerPause"),
        feature("OwnTraversal"),
        feature("AnimLayerOn"),
        feature("AnimLayerItp"),
        feature("LayerStrike"),
        feature("DoorsSync"),
        feature("DoorAttach"),
        feature("DoorKey"),
        feature("DoorDetach"),
        feature("DoorLocal"),
        feature("DoorTake"),
        feature("DoorDesired"),
        feature("DoorBacklog"),
        feature("DoorRemote"),
        Describe<Member<&System::RunLater>>("RunLater", kMember, {"handle:IScriptable", "Float"}, ""),
        Describe<Native<&IsGameThread>>("OnGameThread", kMember, {}, "Bool"),
        Describe<Native<&ConfigNumber>>("ConfigNumber", kMember, {"String", "Float"}, "Float"),
        feature("VehicleGridHex"),
        feature("PassengerCameraSeat"),
        feature("WorldDestructionPoll"),
        feature("WorldDestructionApply"),
    };
    // Rows the features did not supply are taken out here; the remaining ones keep their relative
    // order. With features that return no methods at all, just the rows described directly above
    // are left.
    std::erase_if(methods, [](const Natives::NativeMethod& method) { return !method.handler; });
    return methods;
}

}  // namespace Vantorel
