#pragma once
// The animation layer's per-frame computation: from a copy's motion (speed, direction of travel
// against its facing, air, edges, traversal and strike) to the values of the layer graph's
// feature. Pure; the clip sets are fixed data per template kind.
#include <array>
#include <cstdint>

namespace Vantorel {

// The layer's knobs, read from the options every 2 s by the copy tick; seconds and degrees.
struct AnimLayerTuning {
    float rateMin = 0.75f;
    float rateMax = 1.5f;
    float walkRate = 1.35f;
    float blend = 0.15f;
    float pauseBlend = 0.05f;
    float turn = 0.12f;
    float tierBlend = 0.1f;
    float weightBlend = 0.18f;
    float sprintCone = 30;
    float airIn = 0.06f;
    float airOut = 0.1f;
    float airDelay = 0.04f;
    float fall = 0.9f;
    bool full = true;
    bool air = true;
    bool edges = true;
    float edgeIn = 0.08f;
    float edgeOut = 0.3f;
    float edgeAbort = 0.08f;
    float edgeStill = 0.25f;
    float stopAfter = 0.4f;
    float startTurnLimit = 60;
};

// One gait clip: its length (s), the gait cycles in it, the gait phase at its start (cycles), its
// natural ground speed (m/s) and the yaw offset (degrees) blended into the pelvis.
struct LayerGaitClip {
    float length, cycles, phase, speed, angle;
};
struct LayerEdgeClip {
    float length, footPhase;  // footPhase: the gait phase (0..1) at which the clip ends
};
inline constexpr int kLayerGaitClips = 25;
inline constexpr int kLayerAirClips = 8;
inline constexpr int kLayerEdgeClips = 24;
inline constexpr int kLayerStrikeClips = 21;

// The clips of one template. Gait entries 0..7: walk by direction (k × 45 degrees), 8..15 the
// slow walk, 16..23 jog, 24 sprint. Edge clips 0..3 start into walking and 4..7 into running by
// quadrant, 8..15 stop from walking and 16..23 from running, two per quadrant.
struct LayerClipSet {
    float idleLength;
    std::array<LayerGaitClip, kLayerGaitClips> gaits;
    std::array<float, kLayerAirClips> air;
    std::array<LayerEdgeClip, kLayerEdgeClips> edges;
    std::array<float, kLayerStrikeClips> strikes;
};

// Template kinds: 1 male layer, 2 female layer, 3 male ITP, 4 female ITP, 0 other (male layer set).
const LayerClipSet& LayerClipSetOf(int32_t templateKind);

// An air clip's times (s) at the set's length of that clip.
struct AirClipTimes {
    float airStart, loopEnd, landStart, landEnd;
};
AirClipTimes AirClipTiming(const LayerClipSet& set, int32_t clip);

// What the caller gives each frame.
struct AnimLayerInput {
    float dt = 0;
    float speed = 0;      // m/s of the body over the ground
    float moveAngle = 0;  // degrees from the direction of travel to the facing
    bool active = false;  // the lower body is wanted: upright, not crouched
    bool paused = false;
    bool inAir = false;
    bool armed = false;
    bool busy = false;  // an action holds the body
    bool lowerOff = false;
    float travClip = 0, travStage = 0, travTime = 0, travWeight = 0;
    int32_t gait = -1;  // the mover's gait class; negative when none is given
    bool slowWalk = false;
    float strikeClip = 0, strikeTime = 0, strikeWeight = 0;
};

// One copy's layer memory.
struct AnimLayerState {
    bool initialized = false;
    float phase = 0;      // gait cycles, 0..30
    float idleClock = 0;  // s
    float dir = 0;        // direction of travel against the facing, 0..360 degrees
    float tier = 0;       // 0 idle, 1 walk, 2 jog, 3 sprint
    float weight = 0;     // of the lower body
    float fullOn = 0, lowerOn = 1;
    int32_t airStage = 0;  // 0 ground, 1 air, 2 landing
    int32_t airClip = 1, landClip = 1;
    float airTime = 0, landTime = 0, airStageTime = 0, inAirTime = 0, airWeight = 0, airMix = 0;
    int32_t edgeMode = 0;  // 0 none, 1 start step, 2 stop step
    int32_t edgeClip = 0;
    float edgeTime = 0, edgeWeight = 0, edgeStartDir = 0;
    bool edgeFading = false, edgePhaseSynced = false, wasMoving = false;
    float stillTime = 1, movingTime = 0, tierPeak = 0;
};

// One frame's result: first the feature's 33 values in the graph's order, then what the caller
// and the diagnostics read.
struct AnimLayerFeed {
    float tier0 = 0, dir0 = 0, time0 = 0, tier1 = 0, dir1 = 0, time1 = 0, tier2 = 0, dir2 = 0, time2 = 0, tier3 = 0,
          dir3 = 0, time3 = 0, dirMixA = 0, dirMixB = 0, tierMix = 0, airClip0 = 0, airTime0 = 0, airClip1 = 0,
          airTime1 = 0, airMix = 0, airWeight = 0, lowerWeight = 0, fullWeight = 0, travClip = 0, travStage = 0,
          travTime = 0, travWeight = 0, edgeClip = 0, edgeTime = 0, edgeWeight = 0, strikeClip = 0, strikeTime = 0,
          strikeWeight = 0;
    int32_t tierLow = 0;
    float tierShare = 0;
    int32_t dirLow = 0, dirHigh = 0;
    float dirShare = 0;
    float natural = 0;  // m/s of the blend
    float rate = 1;
    float legSpeed = 0, slip = 0;
    float period = 1;  // s per gait cycle
    float pelvis = 0;  // degrees
    bool active = false;  // the feature carries anything
};

// The feature's fields, named as the graph names them, in order.
inline constexpr int kLayerFields = 33;
extern const std::array<const char*, kLayerFields> kLayerFieldNames;
std::array<float, kLayerFields> LayerFieldValues(const AnimLayerFeed& feed);

AnimLayerFeed ComputeLayerFeed(AnimLayerState& state, const AnimLayerInput& input, const LayerClipSet& clips,
                               const AnimLayerTuning& tuning);

}  // namespace Vantorel
