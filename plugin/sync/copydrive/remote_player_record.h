#pragma once
// What the remote world sync keeps per remote player: its history and the state of its copy
// shared by the copy tick, the AI mover and the copy drive. Made with these values by the first
// transform of a known player; erased by the copy tick once the server destroyed the player.
// Game thread only.
#include <cstdint>
#include <unordered_map>

#include "plugin/sync/common/snapshot_buffer.h"
#include "plugin/sync/copydrive/animation_layer_feed.h"
#include "plugin/sync/copydrive/gait.h"
#include "plugin/sync/copydrive/traversal.h"
#include "plugin/sync/copydrive/turn.h"

namespace Vantorel {

// The copy drive's per-copy state; the copy tick resets parts of it.
struct CopyDriveFields {
    bool engaged = false;
    bool backward = false;
    int32_t side = 0;  // 0 none, 1 first side, 2 other side
    float stillTime = 0;
    int32_t lastAction = 3;
    bool statsLogged = false;
    int32_t engageFailures = 0;
    int32_t controllerLosses = 0;
    bool givenUp = false;  // the copy drive gave this copy up
    float retryTimer = 0;
    float farTime = 0;
    float engagedTime = 0;
    float smoothedYaw = 0;
    float yawVelocity = 0;  // of the yaw damping
    float courseYaw = 0;
    bool course = false;
    float sideTimer = 0;  // s a new step direction has been wanted
    JumpPhase jump;
    bool strafeSent = false;
    float strafeLinger = 0;
    float movingTime = 0;
    float stopTime = 10;
    int32_t lastStyle = 0;
    int32_t gait = 1;
    int32_t sector = -1;  // of the course against the body, 45 degrees each
    float gaitRate = 1, gaitFootScale = 1;
    float previousCourseYaw = 0;
    bool previousCourse = false;
    float curvature = 0, incline = 0;  // smoothed
    float layerCourse = 0;
    YawLeadState runTurnLead, layerLead;
    TurnInPlaceState turn;
};

// The animation layer's per-copy state; the kind is that of the entity `kindEntity`, and a new
// entity starts the layer afresh.
struct CopyLayerFields {
    AnimLayerState state;
    uint64_t kindEntity = 0;
    int32_t templateKind = 0;
    bool on = false;      // a non-empty feature was applied last
    bool logged = false;  // the "layer on" line was written
    // The diagnostics' sums over the current 2 s.
    uint32_t frames = 0;
    float slipSum = 0, slipPeak = 0, speedSum = 0, summaryTimer = 2;
};

struct RemotePlayerRecord {
    RemotePlayerRecord() { history.interval = 0.04; }

    SnapshotBuffer history;
    float yaw = 0;  // heading as last given to the copy, degrees
    bool yawReady = false;
    bool turning = false;       // a standing turn is under way
    float commandCooldown = 0;  // s before a new AI move command may replace the last one
    float sinceCommand = 0;     // s since the last AI move command
    int32_t moveGait = -1;      // of the last AI move command; the copy drive's drive code
    bool moveActive = false;
    float moveTarget[3] = {0, 0, 0};
    bool slideActive = false;  // drift correction while moving
    bool settling = false;     // idle catch-up walk
    bool catchUp = false;      // lags and moves one gait faster
    float heightMismatch = 0;  // s more than 1 m off the target height on the ground
    bool nudging = false;      // small teleports of a standing copy
    bool nudgeGaveUp = false;
    float nudgeTime = 0;
    float groundZ = 0;  // height of the target when it was last on the ground
    bool groundZValid = false;
    float aimTimer = 0;
    float aimPitchSent = 0, aimYawSent = 0;
    bool aimSent = false;
    float guardTimer = 0;
    double delay = 0.1;  // smoothed render delay, s
    bool delayReady = false;
    float csvTimer = 0;
    float snapLogTimer = 0;
    uint32_t commands = 0;   // AI move commands since the last diagnostics row
    uint32_t teleports = 0;  // corrective teleports since the last diagnostics row
    float errorPeak = 0;     // largest horizontal error since the last diagnostics row
    float target[3] = {0, 0, 0};  // position sampled in the last tick
    bool targetValid = false;
    bool mountedPosValid = false;
    bool movedWhileMounted = false;
    float mountedPos[3] = {0, 0, 0};
    CopyDriveFields drive;
    CopyLayerFields layer;
    TraversalRecord traversal;
    bool explorationPlaying = false;
    uint32_t lastEpoch = 0;   // history epoch at the copy's last placement
    bool needsReset = false;  // was mounted or down: its history restarts when driven again
};

using RemotePlayers = std::unordered_map<uint64_t, RemotePlayerRecord>;

}  // namespace Vantorel
