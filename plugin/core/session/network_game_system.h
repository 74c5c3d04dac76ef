#pragma once
// The network game system: the one game system of a game instance that plays the network
// session. The game instance's container of game systems owns it (it is created in the
// post-registration pass, native_classes.h) and releases it with the game instance. It owns the
// connection, the session flags, the remote-entity registry that the world sync shares and the
// synchronisation state; its tick, called once a frame by the Running state, drives the whole
// plug-in in a fixed order.
//
// Threads: everything runs on the game thread unless it says otherwise. Natives run on the
// calling script's thread; the registry's two hashed indexes may be read on any thread under
// the shared registry lock; the flags that natives set on any thread are atomics.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "platform/net/networking_sockets.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/features/debug_views.h"
#include "plugin/core/features/mod_report_schedule.h"
#include "plugin/core/session/fatal_disconnect.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/run_later.h"
#include "plugin/core/dispatch/sync_text.h"
#include "plugin/core/wire/client_bound.h"
#include "plugin/core/wire/server_bound.h"
#include "plugin/voice/voice.h"

namespace Vantorel {

class DispatchTargets;
class FrameFeatures;

struct EntityIdHash {
    size_t operator()(Engine::EntityID id) const noexcept { return std::hash<uint64_t>{}(id.hash); }
};

struct EntityIdOrder {
    bool operator()(Engine::EntityID a, Engine::EntityID b) const noexcept { return a.hash < b.hash; }
};

template <class Value>
using EntityMap = std::map<Engine::EntityID, Value, EntityIdOrder>;

// A move of a remote copy over a short time, set by a teleport record.
struct TimedMove {
    Wire::Vec3 from, to;
    float fromYaw = 0, toYaw = 0;  // degrees
    float duration = 0.1f;
    float elapsed = 0;
};

struct VehicleTimedMove {
    Wire::Vec3 from, to;
    Wire::ClientBound::Quat fromOrientation, toOrientation;
    float duration = 0.1f;
    float elapsed = 0;
};

// What the server announced of an entity.
struct RemoteEntityInfo {
    uint64_t record = 0;  // TweakDB id from its spawn
    float x = 0, y = 0, z = 0;
    float yaw = 0;
    uint8_t isVehicle = 0;
    uint8_t armed = 0;
    double equipTime = 0;  // sessionTime of the last equipment record
    Wire::ClientBound::EquipItemEntity equipment;
};

// The remote-entity registry. Spawning adds an entity to byNetId, then under the exclusive lock
// to remoteEntities and entityByNetId; removal goes the other way. Only the two hashed indexes
// may be read off the game thread, and only under the shared lock.
struct RemoteEntityRegistry {
    std::map<uint64_t, Engine::EntityID> byNetId;
    std::shared_mutex srwLock;
    std::unordered_set<Engine::EntityID, EntityIdHash> remoteEntities;
    std::unordered_map<uint64_t, Engine::EntityID> entityByNetId;
    std::unordered_map<uint64_t, RemoteEntityInfo> known;
};

// The session's end after a refused, lost or kicked connection (fatal_disconnect.cpp).
struct FatalState {
    bool fatal = false;
    std::string reason;
    // Shared with the watchdog thread, which may outlive the system.
    std::shared_ptr<std::atomic<bool>> screenShown = std::make_shared<std::atomic<bool>>(false);
    bool connectRequested = false;
    bool loginAccepted = false;
    float unconnectedTime = 0;
    float screenRetryCountdown = 0;
    int32_t falseAnswers = 0;
    std::chrono::milliseconds watchdogDelay{3000};
    DisconnectBox* box = &ProcessDisconnectBox();
};

class NetworkGameSystem final : public Engine::IGameSystem {
public:
    static constexpr const char* kNativeName = "NetworkGameSystem";

    NetworkGameSystem();
    ~NetworkGameSystem() override;
    NetworkGameSystem(const NetworkGameSystem&) = delete;
    NetworkGameSystem& operator=(const NetworkGameSystem&) = delete;

    Engine::Class* GetNativeType() override;
    void OnWorldAttached() override;
    void OnBeforeWorldDetach() override;
    bool OnGameRestored() override;

    // The per-frame tick; dt in seconds, 0 to 0.25.
    void GameTick(float dt);
    // The Running state's end: releases the engine references and stops the queues.
    void GameStop();
    // The game-thread part of OnGameRestored.
    void EnterWorld();

    // Connection and login (connection.cpp).
    bool ConnectToServer(const std::string& address, uint16_t port);
    void HandleConnectionStatus(const SteamNetConnectionStatusChangedCallback_t& change);
    void HandleLoginResult(uint8_t result, uint32_t serverVersion);

    // Sending (session_send.cpp). The record sender refuses without a log while there is no
    // connection or the plug-in is inactive; the tag names the caller's channel in its error line.
    template <class Record>
    bool EnqueueMessage(uint8_t tag, const Record& record);
    // Any thread.
    bool SendCharacterPacket(const Engine::String& text);
    bool SendTextLine(std::string_view line);
    bool SendScriptEvent(std::span<const uint8_t> bytes);
    void SendPackageData(std::vector<uint8_t> bytes);
    void SendVoiceFrame(uint8_t flags, uint8_t sequence, const uint8_t* bytes, size_t length);

    // Receiving (message_poll.cpp): every waiting message, each carried out whole by Dispatch.
    void PollMessages();
    void Dispatch(std::span<const uint8_t> message);
    void HandleCharacterText(std::string_view text);
    // The sync channel's lines (sync_lines.cpp).
    void HandleSyncText(std::string_view text);

    // Fatal disconnect (fatal_disconnect.cpp).
    void FatalDisconnect(const std::string& reason);
    void FatalDisconnectTick(float dt);
    void QuitGame();

    // The voice step and its speaker lookup (voice_step.cpp).
    void UpdateVoice(float dt);
    bool SpeakerPosition(uint64_t netId, Voice::Vec& position);

    // Lookups for every feature (remote_lookups.cpp).
    std::optional<Engine::Handle<Engine::IScriptable>> GetEntityById(Engine::EntityID id, bool quiet);
    void ForgetRemoteEntity(Engine::EntityID entity);
    // Any thread, under the shared registry lock.
    std::optional<uint64_t> FindRemoteNetId(Engine::EntityID entity);
    std::optional<Engine::EntityID> FindRemoteEntity(uint64_t netId);
    bool IsRemoteEntity(Engine::EntityID entity);
    Engine::EntityID ResolveRemoteEntity(const Engine::String& networkedId);

    // Natives of the session (network_game_system_natives.cpp). Any thread; the save loads
    // post themselves to the game thread.
    void EnqueueLoadLastCheckpoint(const Engine::Handle<Engine::IScriptable>& handler);
    void EnqueueLoadSave(const Engine::Handle<Engine::IScriptable>& handler, int32_t saveIndex);
    void RunLater(const Engine::Handle<Engine::IScriptable>& callback, float delay);
    void SetSlowWalk(bool slow) { slowWalk_.store(slow, std::memory_order_relaxed); }
    bool SlowWalk() const { return slowWalk_.load(std::memory_order_relaxed); }

    // Delayed script calls that are due; once per tick.
    void RunLaterQueue(float dt);

    // What the tick drives beyond the session itself; the plug-in's features unless a test
    // records them.
    FrameFeatures& Features() const { return *features_; }
    void UseFrameFeatures(FrameFeatures& features) { features_ = &features; }
    // Where received messages are handed over; the plug-in's owners unless a test records them.
    DispatchTargets& Targets() const { return *targets_; }
    void UseDispatchTargets(DispatchTargets& targets) { targets_ = &targets; }

    // --- members, as the session's features share them ---
    std::atomic<HSteamNetConnection> connection{k_HSteamNetConnection_Invalid};
    std::atomic<ISteamNetworkingSockets*> sockets{nullptr};  // null: never connected
    bool connectAttempted = false;
    bool loadPending = false;
    int32_t loadSlot = -1;  // negative: the last checkpoint
    Engine::Handle<Engine::IScriptable> loadHandler;
    bool inWorld = false;
    RemoteEntityRegistry registry;
    EntityMap<TimedMove> timedMoves;
    EntityMap<Engine::Handle<Engine::IScriptable>> aiCommands;
    EntityMap<VehicleTimedMove> vehicleMoves;
    float localSampleTime = 0.1f;
    EntityMap<Wire::ClientBound::EquipItemEntity> pendingEquipment;
    Engine::Handle<Engine::IScriptable> mountedVehicle;
    Engine::EntityID drivenWorldCar{0};
    Engine::EntityID ridingRemoteCar{0};
    std::unordered_map<uint64_t, uint8_t> mountedPuppets;
    std::unordered_map<uint64_t, uint8_t> remoteProfiles;  // 'f' or 'm'
    std::unordered_set<uint64_t> mountedRemotes;
    float syncTimer = 0;
    float modReportTimer = 0;  // wall-clock seconds
    ModReportSchedule modReport;  // this instance's reports; a build it leaves running is dropped
    Engine::Handle<Engine::IScriptable> doubleHandle;
    std::unordered_map<uint64_t, uint32_t> ownerEpochs;
    std::unordered_set<uint64_t> trafficCars;
    std::unordered_set<uint64_t> downedPuppets;
    double sessionTime = 0;  // seconds of ticks since the connection attempt
    std::unordered_map<uint64_t, uint8_t> crouchSent;
    float renderSetTimer = 0;
    std::vector<uint64_t> respawnList;
    RunLaterList runLater;
    std::unordered_map<uint64_t, bool> profileW0;
    std::unordered_map<Engine::EntityID, float, EntityIdHash> copyActionHold;
    std::unordered_map<Engine::EntityID, float, EntityIdHash> layerPause;
    // The remote world sync's own per-frame state: its type belongs to plugin/sync, which makes
    // it at first use and reaches it through its own accessor; it goes with the system.
    std::unique_ptr<void, void (*)(void*)> syncState{nullptr, nullptr};
    bool voiceStarted = false;
    // Script properties.
    std::atomic<bool> FullyConnected{false};
    Engine::Handle<Engine::IScriptable> playerActionTracker;
    FatalState fatal;
    std::string kickText;
    DebugViewState debugViews;

private:
    void ConnectOnce();
    void SendLogin();
    void LoadPendingSave();
    void AdvanceModReportTimer();
    void SyncTick(float dt);
    void FrameTick(float dt);

    // The records of the entity kinds (entity_records.cpp).
    void Carry(const Wire::ClientBoundMessage& received);
    void Spawn(const Wire::ClientBound::SpawnEntity& record);
    void Teleport(const Wire::ClientBound::TeleportEntity& record);
    void Destroy(const Wire::ClientBound::DestroyEntity& record);
    void Equip(const Wire::ClientBound::EquipItemEntity& record);
    void MoveVehicle(const Wire::ClientBound::VehicleTransformEntity& record);
    void Shoot(const Wire::ClientBound::EntityShoot& record);
    void ApplyHealth(const Wire::ClientBound::EntityHealth& record);
    void ApplyLocalHealth(const Wire::ClientBound::LocalPlayerHealth& record);
    void ApplyTransformBatch(std::span<const uint8_t> payload);
    // Sync lines native code reads (sync_lines.cpp).
    void PushDrivenCar(const SyncText::CarPush& push);
    void RecordProfile(const SyncText::Profile& profile);
    // The entity of a network id in byNetId, resolved with logging; none when either is missing.
    std::optional<Engine::Handle<Engine::IScriptable>> ResolveNetId(uint64_t netId);
    // The dynamic entity system, from the game instance or (game thread) from the last lookup
    // for the same instance: entities are looked up by id many times a frame, and the system
    // lasts as long as its instance.
    Engine::Handle<Engine::IScriptable> DynamicEntitySystem();

    Engine::WeakHandle<Engine::IScriptable> entitySystem_;  // game thread only
    Engine::GameInstance* entitySystemGame_ = nullptr;

    std::atomic<bool> slowWalk_{false};
    FrameFeatures* features_;
    DispatchTargets* targets_;
};

// The system of the current game instance; null while there is no engine, framework, game
// instance or system.
NetworkGameSystem* GetNetworkGameSystemInstance();

// The local player's game object; empty when there is none.
Engine::Handle<Engine::IScriptable> GetLocalPlayerObject();

// The game's teleportation facility ("Teleport" with a position and Euler angles); empty when
// the game instance has none.
Engine::Handle<Engine::IScriptable> GetTeleportationFacility();

template <class Record>
bool NetworkGameSystem::EnqueueMessage(uint8_t tag, const Record& record) {
    if (!IsMultiplayerEnabled()) return false;
    return Wire::EnqueueMessage(sockets.load(), connection.load(), tag, Wire::WriteMessage(record));
}

}  // namespace Vantorel
