#include "plugin/core/session/frame_features.h"

#include "plugin/core/features/debug_views.h"
#include "plugin/core/features/mod_report_schedule.h"
#include "plugin/packages/package_service.h"
#include "plugin/packages/script_game.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/destruction/world_destruction.h"
#include "plugin/sync/remoteworld/copies.h"
#include "plugin/sync/remoteworld/local_state.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/sync/remoteworld/render_set.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/force.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/webui/interface_source.h"

namespace Vantorel {
namespace {

class PluginFeatures final : public FrameFeatures {
public:
    void EnsureScriptHost() override { ScriptGame::Ensure(); }
    void PackageTick() override { WebUI::PackageTick(); }
    void PumpPackages(const std::function<void(std::vector<uint8_t>)>& send) override {
        Packages::PackageService::Instance().Pump(send);
    }
    void StartVoice() override { Voice::Init(); }
    void VoiceTick(float dt, const Voice::FrameSender& send) override { Voice::Tick(dt, send); }
    void PlaceSpeakers(Voice::Vec listener, float heading, const Voice::SpeakerLookup& lookup) override {
        Voice::UpdatePositions(listener, heading, lookup);
    }
    void UpdateServerClock(NetworkGameSystem& system, float dt) override { Vantorel::UpdateServerClock(system, dt); }
    void SampleLocalState(NetworkGameSystem& system, float dt) override { Vantorel::SampleLocalState(system, dt); }
    void UpdatePuppetInterpolation(NetworkGameSystem& system, float dt) override {
        Vantorel::UpdatePuppetInterpolation(system, dt);
    }
    void UpdateRemoteCopies(NetworkGameSystem& system, float dt) override { Vantorel::UpdateRemoteCopies(system, dt); }
    void ObserveTick(NetworkGameSystem& system, float dt) override { Vantorel::ObserveTick(system, dt); }
    void WatchTick(NetworkGameSystem& system, float dt) override { Vantorel::WatchTick(system, dt); }
    void UpdateRemoteVehicles(NetworkGameSystem& system, float dt) override {
        Vantorel::UpdateRemoteVehicles(system, dt);
    }
    void UpdateRenderSet(NetworkGameSystem& system, float dt) override { Vantorel::UpdateRenderSet(system, dt); }
    void ApplyRemoteEquipment(NetworkGameSystem& system) override { Vantorel::ApplyRemoteEquipment(system); }
    void ModReportPoll(NetworkGameSystem& system) override { Vantorel::ModReportPoll(system); }
    void StartModReport(NetworkGameSystem& system) override { Vantorel::StartModReport(system); }
    void UpdateWorldDestructionHook() override { Vantorel::UpdateWorldDestructionHook(); }
    void UpdatePassengerCamera() override { Vantorel::UpdatePassengerCamera(); }
    void ProbeVehicleForce() override { VehicleForce::ProbeOnce(); }
    void ClearLostEntities(NetworkGameSystem& system) override { Vantorel::ClearLostEntities(system); }
};

}  // namespace

FrameFeatures& PluginFrameFeatures() {
    static PluginFeatures features;
    return features;
}

}  // namespace Vantorel
