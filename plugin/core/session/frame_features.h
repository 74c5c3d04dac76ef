#pragma once
// What the network game system's tick drives besides the session itself, one operation per
// step, in tick order: the script host, the web interface's package source, the package
// service, voice, the remote world sync, the debug views and the mod report; and what the core
// asks of the sync features beyond the tick: the world's and the game's end, the player's car,
// the engine detours at load, and the natives and classes the features give the scripts. The
// plug-in's own features answer (PluginFrameFeatures); a test puts a recorder in their place to
// see the order.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "plugin/core/base/native_handler.h"
#include "plugin/voice/voice.h"

namespace Vantorel {

class NetworkGameSystem;

class FrameFeatures {
public:
    virtual ~FrameFeatures() = default;

    virtual void EnsureScriptHost() = 0;
    virtual void PackageTick() = 0;
    virtual void PumpPackages(const std::function<void(std::vector<uint8_t>)>& send) = 0;
    virtual void StartVoice() = 0;
    virtual void VoiceTick(float dt, const Voice::FrameSender& send) = 0;
    virtual void PlaceSpeakers(Voice::Vec listener, float heading, const Voice::SpeakerLookup& lookup) = 0;
    virtual void UpdateServerClock(NetworkGameSystem& system, float dt) = 0;
    virtual void SampleLocalState(NetworkGameSystem& system, float dt) = 0;
    virtual void UpdatePuppetInterpolation(NetworkGameSystem& system, float dt) = 0;
    virtual void UpdateRemoteCopies(NetworkGameSystem& system, float dt) = 0;
    virtual void ObserveTick(NetworkGameSystem& system, float dt) = 0;
    virtual void WatchTick(NetworkGameSystem& system, float dt) = 0;
    virtual void UpdateRemoteVehicles(NetworkGameSystem& system, float dt) = 0;
    virtual void UpdateRenderSet(NetworkGameSystem& system, float dt) = 0;
    virtual void ApplyRemoteEquipment(NetworkGameSystem& system) = 0;
    virtual void ModReportPoll(NetworkGameSystem& system) = 0;
    virtual void StartModReport(NetworkGameSystem& system) = 0;
    virtual void UpdateWorldDestructionHook() = 0;
    virtual void UpdatePassengerCamera() = 0;
    virtual void ProbeVehicleForce() = 0;
    // Game stop: the render set forgets which remotes lost their game entity.
    virtual void ClearLostEntities(NetworkGameSystem& system) = 0;

    // Game stop, before the session's own tables go: every copy drive with its controllers and
    // retired agents.
    virtual void StopCopyDrives() = 0;
    // Game stop, last: the avatar assembler's and the doors' engine objects.
    virtual void ReleaseEngineObjects() = 0;
    // The world goes: copy drives, the local double, looks and the cars' forces and effects.
    virtual void DetachWorld(NetworkGameSystem& system) = 0;
    // A remote entity goes: what the vehicles keep of it as a car.
    virtual void ForgetRemoteCar(NetworkGameSystem& system, Engine::EntityID entity) = 0;

    // The local player's car, as the player action tracker reports it; any thread.
    virtual void SetMountedVehicle(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& vehicle) = 0;
    virtual void ReleaseRemoteVehicle(NetworkGameSystem& system, Engine::EntityID entity) = 0;
    virtual void SetRidingRemote(NetworkGameSystem& system, Engine::EntityID entity, bool riding) = 0;

    // At load, after the options: the features' optional engine detours that the options select.
    virtual void AttachSelectedDetours() = 0;

    // The network game system's natives whose bodies are the features' (their order in the
    // class is the system's table's), and the avatar assembler's class: its registration step
    // and its methods.
    virtual std::vector<Natives::NativeMethod> SystemMethods() = 0;
    virtual void RegisterAvatarAssemblerClass() = 0;
    virtual std::vector<Natives::NativeMethod> AvatarAssemblerMethods() = 0;
};

// The plug-in's features, one for the process.
FrameFeatures& PluginFrameFeatures();

}  // namespace Vantorel
