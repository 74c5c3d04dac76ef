/*
 * Connects the session core to the plug-in's features: it forwards each frame step to the feature
 * that does the work, and lists the native functions that features give the scripts.
 * PluginFeatures implements the FrameFeatures interface and has no fields of its own; what lasts
 * between frames lives in the modules it calls or in the NetworkGameSystem passed through. The two
 * method tables pair a script name and signature with a C++ function, and the core fetches them
 * through the same interface. Steps for the end of the world or the game gather several modules'
 * cleanup in one call.
 */
#include "plugin/core/session/frame_features.h"

#include <string_view>

#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/options.h"
#include "plugin/core/features/debug_views.h"
#include "plugin/core/features/mod_report_schedule.h"
#include "plugin/core/session/native_classes.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/packages/package_service.h"
#include "plugin/packages/script_game.h"
#include "plugin/sync/avatars/assembler.h"
#include "plugin/sync/avatars/look_copy.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/copydrive/animation_layer.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/local_double.h"
#include "plugin/sync/destruction/world_destruction.h"
#include "plugin/sync/remoteworld/copies.h"
#include "plugin/sync/remoteworld/local_state.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/sync/remoteworld/render_set.h"
#include "plugin/sync/vehicles/doors.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/force.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/sync/vehicles/world_vehicles.h"
#include "plugin/webui/browser/interface_source.h"

namespace Vantorel {
namespace {

using Engine::FunctionKind;
using Natives::Bound;
using Natives::Describe;
using Natives::Member;
using Natives::Native;
using Handle = Engine::Handle<Engine::IScriptable>;

// Two headers spell this class name separately. Comparing as string_view compares the characters
// at compile time, so changing just one of them stops the build.
static_assert(std::string_view(AvatarAssembler::kNativeName) == kAvatarAssemblerNativeName);

// Looks are tracked by entity id, so the handle is first turned into an id through the script
// method GetEntityID. A null handle answers false before any call. If the call writes nothing, the
// lookup is made with id 0.
bool LookBuilt(const Handle& entity) {
    if (!entity) return false;
    Engine::EntityID id{0};
    Engine::ScriptArgument result = Engine::Arg(id);
    CallScriptMethodWith(entity.Get(), "GetEntityID", &result);
    return IsLookBuilt(id);
}

Engine::String VehicleGridHex(const Handle& entity) { return ReadVehicleDentGrid(entity); }

Engine::String WorldDestructionPoll(NetworkGameSystem& system) {
    // PollWorldDestruction takes no system argument, so the calling system is handed over first.
    // WorldDestructionApply does the same, and so neither native depends on the other having run
    // before.
    SetWorldDestructionGame(&system);
    return PollWorldDestruction();
}

int32_t WorldDestructionApply(NetworkGameSystem& system, const Engine::String& id, const Engine::String& comp,
                              float velocity, float x, float y, float z) {
    SetWorldDestructionGame(&system);
    return ApplyWorldDestruction(id, comp, velocity, x, y, z);
}

// Builds the table of natives on the network game system. Bound entries take the system as their
// first C++ parameter, and that parameter is left out of the listed types: WorldDestructionApply
// has seven parameters in C++ and lists six. Native entries get only what the script passes. The
// types must follow the C++ parameters in order, and an empty result type means the function
// returns nothing. The quoted name is what scripts call and may differ from the C++ one, as
// DoorsSync does for Doors::Enabled, so a C++ rename must leave it alone.
std::vector<Natives::NativeMethod> FeatureSystemMethods() {
    constexpr FunctionKind kMember = FunctionKind::Member;
    return {
        Describe<Bound<&IsRemoteKnown>>("IsRemoteKnown", kMember, {"String"}, "Bool"),
        Describe<Bound<&SetPuppetMounted>>("SetPuppetMounted", kMember, {"String", "Bool"}, ""),
        Describe<Bound<&SetPuppetDown>>("SetPuppetDown", kMember, {"String", "Bool"}, ""),
        Describe<Native<&VPuppetsEnabled>>("VPuppetsEnabled", kMember, {}, "Bool"),
        Describe<Native<&AvatarMode>>("AvatarMode", kMember, {}, "String"),
        Describe<Native<&AvatarBench>>("AvatarBench", kMember, {}, "Bool"),
        Describe<Native<&CaptureLook>>("CaptureLook", kMember, {"handle:IScriptable", "Bool"}, "String"),
        Describe<Native<&ApplyLook>>("ApplyLook", kMember, {"handle:entEntity", "String"}, "Int32"),
        Describe<Native<&LookBuilt>>("LookBuilt", kMember, {"handle:entEntity"}, "Bool"),
        Describe<Bound<&DriveDouble>>("DriveDouble", kMember,
                                      {"handle:entEntity", "Vector4", "Float", "Float", "Int32", "Int32"}, "Bool"),
        Describe<Bound<&ReleaseDouble>>("ReleaseDouble", kMember, {}, ""),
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
        Describe<Native<&VehicleGridHex>>("VehicleGridHex", kMember, {"handle:entEntity"}, "String"),
        Describe<Native<&SetPassengerCameraSeated>>("PassengerCameraSeat", kMember, {"Bool"}, ""),
        Describe<Bound<&WorldDestructionPoll>>("WorldDestructionPoll", kMember, {}, "String"),
        Describe<Bound<&WorldDestructionApply>>("WorldDestructionApply", kMember,
                                                {"String", "String", "Float", "Float", "Float", "Float"}, "Int32"),
    };
}

// The static entries are called without an object and so use Native. OnAssemble runs on an
// AvatarAssembler instance, which is why it alone uses Member and the member function kind.
std::vector<Natives::NativeMethod> FeatureAssemblerMethods() {
    constexpr FunctionKind kStatic = FunctionKind::Static;
    return {
        Describe<Native<&AvatarAssembler::Instance>>("Instance", kStatic, {}, "handle:AvatarAssembler"),
        Describe<Native<&AvatarAssembler::SetPlan>>("SetPlan", kStatic, {"CName", "String"}, ""),
        Describe<Native<&AvatarAssembler::ClearPlan>>("ClearPlan", kStatic, {"CName"}, ""),
        Describe<Native<&AvatarAssembler::SetMorphMode>>("SetMorphMode", kStatic, {"Int32"}, ""),
        Describe<Native<&AvatarAssembler::Assembled>>("Assembled", kStatic, {"CName"}, "Int32"),
        Describe<Member<&AvatarAssembler::OnAssemble>>("OnAssemble", FunctionKind::Member, {"handle:IScriptable"}, ""),
    };
}

// Many methods here share their name with the free function they forward to. Inside the class the
// bare name finds the method first, so the call needs its Vantorel:: prefix; without it,
// UpdateServerClock would call itself until the stack ran out.
class PluginFeatures final : public FrameFeatures {
public:
    void EnsureScriptHost() override { ScriptGame::Ensure(); }
    void PackageTick() override { WebUI::PackageTick(); }
    void PumpPackages(const std::function<void(std::vector<uint8_t>)>& send) override {
        // The sender is passed straight through, so the package service hands its outgoing bytes
        // to the caller's function and needs no knowledge of the connection.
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

    // Goes further than DetachWorld, which also releases the drives but leaves the controllers and
    // the agent table alone. The drives are released first, then the controllers are swept and the
    // agent table is cleared.
    void StopCopyDrives() override {
        ReleaseAllCopyDrives();
        SweepCopyControllers();
        ClearAgentTable();
    }
    void ReleaseEngineObjects() override {
        ReleaseAvatarAssembler();
        Doors::Clear();
    }
    // Drops what is tied to the entities of the world that goes, while the plug-in keeps running
    // for the next one. Only the local double needs the system; the other modules keep their own
    // records. A new feature that remembers entities across frames needs its reset here too.
    void DetachWorld(NetworkGameSystem& system) override {
        ReleaseAllCopyDrives();
        ForgetDoubleEntity(system);
        ForgetLooks();
        VehicleForce::WorldChanged();
        VehicleFx::WorldChanged();
    }
    // Clears one entity from three separate places: the lease, the forces and the effects. Leaving
    // one out would keep an entry for an entity that is gone.
    void ForgetRemoteCar(NetworkGameSystem& system, Engine::EntityID entity) override {
        ForgetLeasedCar(system, entity);
        VehicleForce::Forget(entity);
        VehicleFx::Forget(entity);
    }

    void SetMountedVehicle(NetworkGameSystem& system, const Handle& vehicle) override {
        Vantorel::SetMountedVehicle(system, vehicle);
    }
    void ReleaseRemoteVehicle(NetworkGameSystem& system, Engine::EntityID entity) override {
        Vantorel::ReleaseRemoteVehicle(system, entity);
    }
    void SetRidingRemote(NetworkGameSystem& system, Engine::EntityID entity, bool riding) override {
        Vantorel::SetRidingRemote(system, entity, riding);
    }

    // The four tests are independent, so several sets of hooks can be attached in one run, or
    // none.
    void AttachSelectedDetours() override {
        const OptionsRecord& options = Options();
        if (options.look_test) AttachLookProbeHook();
        if (options.copydrive_probe) AttachLocomotionProbeHook();
        // Either switch is enough. trv_diag is read as a number with 0 as its default, so a
        // missing option is off, 1 is on and 0.5 is still off.
        if (options.locomotion_diag || GetOption("trv_diag", 0) > 0.5) AttachLocomotionDiagHooks();
        // Needs copydrive on and copydrive_ai off; with both on, these hooks stay out.
        if (options.copydrive && !options.copydrive_ai) AttachCopyDriveAiHooks();
    }

    std::vector<Natives::NativeMethod> SystemMethods() override { return FeatureSystemMethods(); }
    void RegisterAvatarAssemblerClass() override { RegisterNativeClass<AvatarAssembler>(); }
    std::vector<Natives::NativeMethod> AvatarAssemblerMethods() override { return FeatureAssemblerMethods(); }
};

}  // namespace

// Built on the first call and kept until the process ends, so callers may hold the reference. The
// language makes that first construction happen once even when threads race for it.
FrameFeatures& PluginFrameFeatures() {
    static PluginFeatures features;
    return features;
}

}  // namespace Vantorel
