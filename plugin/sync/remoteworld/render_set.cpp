/*
 * Decides which known remotes have a game entity near the local player. Twice a second a pass
 * ranks them by weighted distance, spawns missing ones near the front, destroys those far down the
 * list and checks that the rest still exist. Spawning and destroying keep the registry's maps in
 * step with the world, and a back-off record per remote slows repeated respawns. Because a
 * destroyed entity's remote stays known, a later pass can bring it back.
 */
#include "plugin/sync/remoteworld/render_set.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/sync/avatars/records.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/animation_layer.h"
#include "plugin/sync/copydrive/push.h"
#include "plugin/sync/remoteworld/registry.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr float kPassPeriod = 0.5f;
constexpr size_t kSpawnable = 50;      // indexes 0..49 may spawn
// The gap between the two limits stops flicker: a remote drifting between ranks 49 and 50 is
// neither spawned nor destroyed at each change.
constexpr size_t kKept = 58;           // indexes 0..57 keep their game entity
constexpr int kSpawnsPerPass = 6;
constexpr int kPassesPerLogLine = 20;
constexpr float kUnprofiledWeight = 9;  // ranks like one three times as far away

constexpr Engine::TweakDBID kPhotomodePuppet{144399167968ull};   // Character.Player_Puppet_Photomode
constexpr Engine::TweakDBID kCutsceneFemale{156057476511ull};    // Character.TPP_Player_Cutscene_Female
constexpr Engine::TweakDBID kCutsceneMale{146735027262ull};      // Character.TPP_Player_Cutscene_Male

struct Pass {
    Engine::Vector4 me{0, 0, 0, 1};
    std::optional<uint64_t> seatNetId;
    // Filled in even when the seat is not a remote's; seatNetId is set only when it is.
    Engine::EntityID seat{0};
    int spawns = 0;
};

std::optional<Engine::EntityID> EntityOf(NetworkGameSystem& system, uint64_t netId) {
    auto found = system.registry.byNetId.find(netId);
    if (found == system.registry.byNetId.end()) return std::nullopt;
    return found->second;
}

std::vector<std::pair<float, uint64_t>> Ranking(NetworkGameSystem& system, const Pass& pass) {
    std::vector<std::pair<float, uint64_t>> ranked;
    ranked.reserve(system.registry.known.size());
    for (const auto& [netId, info] : system.registry.known) {
        if (pass.seatNetId == netId) {
            // Below any squared distance, so the car the player sits in comes first and keeps its
            // entity.
            ranked.emplace_back(-1.0f, netId);
            continue;
        }
        float dx = info.x - pass.me.X, dy = info.y - pass.me.Y, dz = info.z - pass.me.Z;
        bool plain = !info.isVehicle && !system.remoteProfiles.contains(netId) && !system.mountedRemotes.contains(netId);
        // The weight acts on the squared distance: a plain remote 10 m away scores 900, level with
        // a profiled one at 30 m. Equal scores are ordered by network id.
        ranked.emplace_back((dx * dx + dy * dy + dz * dz) * (plain ? kUnprofiledWeight : 1), netId);
    }
    std::sort(ranked.begin(), ranked.end());
    return ranked;
}

void LogPass(NetworkGameSystem& system, const Pass& pass, const std::vector<std::pair<float, uint64_t>>& ranked) {
    static int passes = 0;
    // One line in 20 passes, roughly every 10 s.
    if (++passes % kPassesPerLogLine != 0) return;
    // The seat ranks at -1: the nearest is then 0 m away.
    double nearest = ranked.empty() ? -1 : std::sqrt(std::max(0.0f, ranked.front().first));
    Log::Info("[render set] me %.0f %.0f %.0f, %zu remote, %zu with a game entity, nearest %.0f m", pass.me.X,
              pass.me.Y, pass.me.Z, system.registry.known.size(), system.registry.byNetId.size(), nearest);
}

void Destroy(NetworkGameSystem& system, uint64_t netId, Engine::EntityID entity) {
    // The copy drive lets go while the entity still exists, and the registry forgets it last.
    ForgetRemoteCopy(system, netId);
    CallScriptMethodWith(&system, "DestroyTransientEntity", nullptr, entity);
    RemoveRemoteEntity(system, netId);
    system.ForgetRemoteEntity(entity);
}

// A member whose game entity vanished is spawned again after 6, 12, 24, then 48 passes.
void CheckMember(NetworkGameSystem& system, uint64_t netId, Engine::EntityID entity) {
    LostEntityRecord& lost = SyncOf(system).renderSet.lostEntities[netId];
    if (system.GetEntityById(entity, true)) {
        // Only seeing the entity again resets the back-off; a respawn by itself does not.
        lost = LostEntityRecord{};
        return;
    }
    ++lost.missedPasses;
    // At two passes a second the waits are about 3, 6, 12 and then 24 s.
    if (lost.missedPasses < 6 << std::min(lost.respawns, 3)) return;
    lost.missedPasses = 0;
    ++lost.respawns;
    Log::Info("Remote entity %llu lost its game entity, spawning it again (%d)", static_cast<unsigned long long>(netId),
              lost.respawns);
    // The record in lostEntities survives this, so the next wait is longer. The new entity comes
    // from a later pass, which finds the remote without one.
    Destroy(system, netId, entity);
}

Engine::TweakDBID BodyRecord(NetworkGameSystem& system, uint64_t netId, Engine::TweakDBID serverRecord) {
    auto profile = system.remoteProfiles.find(netId);
    // Without a profile, or with V puppets off, the server's own record is used.
    if (profile == system.remoteProfiles.end() || !VPuppetsEnabled()) return serverRecord;
    if (CachedAvatarMode() == "photomode") return kPhotomodePuppet;
    return profile->second == 'f' ? kCutsceneFemale : kCutsceneMale;
}

void Spawn(NetworkGameSystem& system, uint64_t netId, Pass& pass) {
    // This key is reserved for the local double; the warning is given once, though the pass may
    // come by again and again.
    if (netId == kDoubleKey) {
        static std::once_flag warned;
        std::call_once(warned, [] { Log::Warning("[render set] the local double's key is no remote: not spawned"); });
        return;
    }
    const RemoteEntityInfo& info = system.registry.known.at(netId);
    Engine::TweakDBID crowd{info.record};
    Engine::TweakDBID entityName = BodyRecord(system, netId, crowd);
    Engine::Vector4 position{info.x, info.y, info.z, 1};
    Engine::Quaternion orientation{0, 0, 0, 1};
    Engine::String networkId = std::to_string(netId);
    Engine::EntityID entity{0};
    Engine::ScriptArgument result = Engine::Arg(entity);
    if (!CallScriptMethodWith(&system, "SpawnRemoteEntity", &result, networkId, entityName, crowd, position, orientation)) {
        Log::Warning("Failed to spawn entity!");
        return;
    }
    // Counted before the result is checked, so a spawn that yields no entity still uses up its
    // share of the pass.
    ++pass.spawns;
    if (entity.hash == 0) {
        Log::Warning("Spawning remote %llu gave no entity; a later pass tries again", static_cast<unsigned long long>(netId));
        return;
    }
    system.registry.byNetId[netId] = entity;
    {
        // The lock covers the two containers shared with other readers; byNetId is written without
        // it.
        std::unique_lock lock(system.registry.srwLock);
        system.registry.remoteEntities.insert(entity);
        system.registry.entityByNetId[netId] = entity;
    }
    // Called after registration, so scripts that look the entity up already find it.
    CallScriptMethodWith(&system, "OnRemoteSpawned", nullptr, networkId, entity);
    // Queued under the new entity id, since equipment applied to an earlier copy is lost with it.
    if (info.armed) system.pendingEquipment[entity] = info.equipment;
}

void Visit(NetworkGameSystem& system, size_t index, uint64_t netId, Pass& pass) {
    if (std::optional<Engine::EntityID> entity = EntityOf(system, netId)) {
        if (index >= kKept) {
            // The car the player sits in is never destroyed for its rank, even if it could not be
            // matched to a network id and so ranked by distance.
            if (*entity != pass.seat) Destroy(system, netId, *entity);
            return;
        }
        CheckMember(system, netId, *entity);
        return;
    }
    // With 50 remotes missing, six a pass fills the set in nine passes, about 4.5 s.
    if (index < kSpawnable && pass.spawns < kSpawnsPerPass) Spawn(system, netId, pass);
}

void RunPass(NetworkGameSystem& system) {
    Handle player = GetLocalPlayerObject();
    if (!player) return;
    Pass pass;
    pass.me = GetEntityWorldPosition(player.Get());
    // A NaN position would make every distance NaN, and sorting needs values that can be ordered.
    if (!std::isfinite(pass.me.X) || !std::isfinite(pass.me.Y) || !std::isfinite(pass.me.Z)) return;
    Engine::ScriptArgument seatResult = Engine::Arg(pass.seat);
    CallScriptMethodWith(&system, "LocalSeatEntity", &seatResult);
    if (pass.seat.hash != 0 && system.IsRemoteEntity(pass.seat)) pass.seatNetId = system.FindRemoteNetId(pass.seat);
    // Ids the server destroyed lose their back-off here.
    std::erase_if(SyncOf(system).renderSet.lostEntities,
                  [&system](const auto& lost) { return !system.registry.known.contains(lost.first); });
    // The ranking is a separate list, so visits may change the registry's maps while it is walked.
    std::vector<std::pair<float, uint64_t>> ranked = Ranking(system, pass);
    if (Options().puppet_log) LogPass(system, pass, ranked);
    for (size_t index = 0; index < ranked.size(); ++index) Visit(system, index, ranked[index].second, pass);
}

}  // namespace

void UpdateRenderSet(NetworkGameSystem& system, float dt) {
    // Asked on every update, ahead of the timer, so it does not wait for a pass.
    CloneAvatarRecordsOnce(LayerTemplatesReady, ItpTemplatesReady);
    system.renderSetTimer += dt;
    if (system.renderSetTimer < kPassPeriod) return;
    // Set to zero rather than reduced by the period, so a long frame leads to one pass and not to
    // several in a row.
    system.renderSetTimer = 0;
    RunPass(system);
}

void ClearLostEntities(NetworkGameSystem& system) { SyncOf(system).renderSet.lostEntities.clear(); }

Engine::String AvatarMode() { return CachedAvatarMode(); }

bool AvatarBench() { return ReadAvatarBench(); }

bool AnimLayerOn() { return CachedAvatarMode() == "look" && LayerTemplatesReady(); }

// Ready templates are not enough: the layer itself must be on, which needs the "look" mode.
bool AnimLayerItp() { return AnimLayerOn() && ItpTemplatesReady(); }

}  // namespace Vantorel
