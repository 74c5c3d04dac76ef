/*
 * Drives the multiplayer session of one game instance from its frame tick. A tick runs queued
 * game-thread tasks and due script calls first, then tries to connect, and goes on to messages,
 * packages, voice, the remote world and the script ticks only once there is a socket interface.
 * FullyConnected and inWorld gate what the scripts get. GameStop closes the queues and drops the
 * engine references, while the destructor is left with closing the connection.
 */
#include "plugin/core/session/network_game_system.h"

#include "platform/win/clock.h"
#include "platform/win/threads.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/options.h"
#include "plugin/core/dispatch/dispatch_targets.h"
#include "plugin/core/features/player_action_tracker.h"
#include "plugin/core/session/entity_refs.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/packages/script_game.h"

namespace Vantorel {
namespace {

constexpr float kSyncTickPeriod = 0.25f;
constexpr float kModReportPeriod = 60;

Engine::Class* NetworkGameSystemClass() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, NetworkGameSystem::kNativeName);
}

}  // namespace

// Both pointers are borrowed: the destructor does not delete them, and the tick uses features_
// without a null check, so a replacement must outlive its use here.
NetworkGameSystem::NetworkGameSystem()
    : playerActionTracker(Engine::MakeHandle<PlayerActionTracker>()),
      features_(&PluginFrameFeatures()),
      targets_(&PluginDispatchTargets()) {}

// The game instance ends: the connection is closed in order, so that the server sees the player
// leave at once instead of after its time-out.
NetworkGameSystem::~NetworkGameSystem() {
    ISteamNetworkingSockets* open = sockets.load();
    HSteamNetConnection handle = connection.load();
    if (open && handle != k_HSteamNetConnection_Invalid) {
        // The last argument turns lingering on, so the library still tries to deliver reliable
        // messages that are already queued.
        open->CloseConnection(handle, k_ESteamNetConnectionEnd_App_Generic, "game closed", true);
    }
}

Engine::Class* NetworkGameSystem::GetNativeType() { return NetworkGameSystemClass(); }

void NetworkGameSystem::OnWorldAttached() {}

void NetworkGameSystem::OnBeforeWorldDetach() {
    if (IsMultiplayerEnabled()) {
        CheckGameThread("OnBeforeWorldDetach");  // reports only; the release must happen either way
        features_->DetachWorld(*this);
    }
    // The base class is told in either case, also with multiplayer switched off.
    IGameSystem::OnBeforeWorldDetach();
}

bool NetworkGameSystem::OnGameRestored() {
    if (!IsMultiplayerEnabled()) return true;
    if (IsGameThread()) {
        EnterWorld();
        return true;
    }
    // The captured handle keeps the system alive until the task runs, which is in the queue drain
    // at the start of a later tick.
    PostToGameThread([self = Engine::Handle<NetworkGameSystem>(this)] { self->EnterWorld(); });
    return true;
}

void NetworkGameSystem::EnterWorld() {
    Log::Info("Game restored: We're in the world");
    Engine::Handle<Engine::IScriptable> player = GetLocalPlayerObject();
    // Without a position the zero vector stands in, so the report is still attempted and inWorld
    // is still set.
    Engine::Vector4 position = ScriptWorldPosition(player.Get()).value_or(Engine::Vector4{0, 0, 0, 0});
    Log::Info("Player at (%f, %f, %f, %f)", position.X, position.Y, position.Z, position.W);
    EnqueueMessage(0, Wire::ServerBound::PlayerRestored{{position.X, position.Y, position.Z}});
    inWorld = true;
}

void NetworkGameSystem::GameTick(float dt) {
    // Drained first, so that an EnterWorld posted by another thread has set inWorld before
    // FrameTick tests it in the same tick.
    DrainGameThreadQueue(GameThreadQueue::kDrainLimit);
    RunLaterQueue(dt);
    if (!connectAttempted) ConnectOnce();
    // Stands before the socket check, so it also runs while there is no socket interface.
    FatalDisconnectTick(dt);
    features_->EnsureScriptHost();
    ISteamNetworkingSockets* open = sockets.load();
    if (!open) return;
    sessionTime += dt;
    PollMessages();
    features_->PackageTick();
    features_->PumpPackages([this](std::vector<uint8_t> bytes) { SendPackageData(std::move(bytes)); });
    UpdateVoice(dt);
    features_->UpdateServerClock(*this, dt);
    features_->SampleLocalState(*this, dt);
    features_->UpdatePuppetInterpolation(*this, dt);
    features_->UpdateRemoteCopies(*this, dt);
    features_->ObserveTick(*this, dt);
    features_->WatchTick(*this, dt);
    features_->UpdateRemoteVehicles(*this, dt);
    features_->UpdateRenderSet(*this, dt);
    features_->ApplyRemoteEquipment(*this);
    AdvanceModReportTimer();
    features_->ModReportPoll(*this);
    // Nothing here sets modReportTimer back; until StartModReport does so, the condition stays
    // true on each following tick.
    if (modReportTimer >= kModReportPeriod && FullyConnected) features_->StartModReport(*this);
    SyncTick(dt);
    FrameTick(dt);
    // Connection status changes are delivered last, so their effects show from the next tick on.
    open->RunCallbacks();
}

// The report counts wall-clock time, not frame time: a stalled game still reports on time.
void NetworkGameSystem::AdvanceModReportTimer() {
    static uint64_t previousMs = Win::GetTickCount64();  // process-wide, game thread only
    uint64_t nowMs = Win::GetTickCount64();
    // The comparison keeps the unsigned difference from wrapping; two calls within one clock step
    // add nothing.
    if (nowMs > previousMs) modReportTimer += static_cast<float>(nowMs - previousMs) / 1000.0f;
    previousMs = nowMs;
}

// Before the login the timer keeps growing, so the first tick after it calls the scripts.
void NetworkGameSystem::SyncTick(float dt) {
    syncTimer += dt;
    if (syncTimer < kSyncTickPeriod || !FullyConnected) return;
    // Set to zero instead of reduced by the period: a long wait gives one call and no burst, and
    // frames of 0.1 s call at 0.3 s.
    syncTimer = 0;
    CallScriptMethodWith(this, "OnSyncTick", nullptr);
}

void NetworkGameSystem::FrameTick(float dt) {
    if (!FullyConnected || !inWorld) return;
    CallScriptMethodWith(this, "OnFrameTick", nullptr, dt);
    features_->UpdateWorldDestructionHook();
    features_->UpdatePassengerCamera();
    static std::atomic<bool> probed{false};
    // The option is tested first, so probed stays false while it is off; after that the exchange
    // lets one probe through per process.
    if (Options().thread_log && !probed.exchange(true)) features_->ProbeVehicleForce();
}

void NetworkGameSystem::GameStop() {
    RecordGameThread();
    ScriptGame::Reset();
    // From here on PostToGameThread refuses new tasks, so none can be queued while the references
    // are being released.
    CloseGameThreadQueue();
    runLater.Clear();
    features_->StopCopyDrives();
    aiCommands.clear();
    features_->ClearLostEntities(*this);
    ownerEpochs.clear();
    trafficCars.clear();
    mountedVehicle.Reset();
    drivenWorldCar = Engine::EntityID{0};
    ridingRemoteCar = Engine::EntityID{0};
    loadHandler.Reset();
    features_->ReleaseEngineObjects();
    EntityRefs::Clear();
    Log::Info("[thread] game stop on thread %lu: engine references released",
              static_cast<unsigned long>(Win::GetCurrentThreadId()));
}

NetworkGameSystem* GetNetworkGameSystemInstance() {
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    Engine::Class* type = NetworkGameSystemClass();
    if (!instance || !type) return nullptr;
    return static_cast<NetworkGameSystem*>(instance->GetSystem(type).Get());
}

}  // namespace Vantorel
