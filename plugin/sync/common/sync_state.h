#pragma once
// The remote world sync's state of one session: one plain struct per feature, held by the network
// game system without its knowing the type, made at first use and reached through SyncOf. Game
// thread only. It names the features' structs (their headers), and calls none of their code.
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/copydrive/local_double.h"
#include "plugin/sync/copydrive/remote_player_record.h"
#include "plugin/sync/remoteworld/copies.h"
#include "plugin/sync/remoteworld/local_state.h"
#include "plugin/sync/remoteworld/render_set.h"
#include "plugin/sync/vehicles/follower.h"
#include "plugin/sync/vehicles/history.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/sync/vehicles/reports.h"
#include "plugin/sync/vehicles/world_vehicles.h"

namespace Vantorel {

struct SyncState {
    ServerClock clock;
    RemotePlayers players;                  // every remote player that sent a transform
    EntityMap<RemoteVehicleState> vehicles;  // every remote car with a game entity that did
    RenderSetState renderSet;
    CopyTickState copies;
    LocalSampler local;
    // Cars.
    RemoteCarsState remoteCars;
    EntityMap<VehicleSyncRecord> followers;
    WorldCarLease lease;
    VehicleReportState reports;
    // The copies' one-shot strike clips on the animation layer, by entity id.
    std::unordered_map<uint64_t, OneShotClip> layerStrikes;
    // The local double and its copy-drive record.
    DoubleState localDouble;
    RemotePlayerRecord doubleRecord;
};

SyncState& SyncOf(NetworkGameSystem& system);

}  // namespace Vantorel
