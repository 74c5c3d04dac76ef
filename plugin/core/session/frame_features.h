#pragma once
// What the network game system's tick drives besides the session itself, one operation per
// step, in tick order: the script host, the web interface's package source, the package
// service, voice, the remote world sync, the debug views and the mod report; and the sync's part
// of the game stop. The plug-in's own features answer (PluginFrameFeatures); a test puts a
// recorder in their place to see the order.
#include <cstdint>
#include <functional>
#include <vector>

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
};

// The plug-in's features, one for the process.
FrameFeatures& PluginFrameFeatures();

}  // namespace Vantorel
