/*
 * Computes, from a copy's motion in one frame and the AnimLayerState kept between frames, the
 * blend weights, clip numbers and clip times of its animation layer. ComputeLayerFeed is the
 * entry: it smooths direction and tier (0 standing, 1 walk, 2 jog, 3 sprint), advances a shared
 * gait phase, then steps jumps, starts and stops, and weights, and fills the feed from the result.
 * The order matters: StepEdges reads the air stage StepAir has just set and may move the phase
 * FillSlots reads, and StepWeights marks the state as initialized only after the others have
 * tested it.
 */
#include "plugin/sync/copydrive/animation_layer_feed.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/angle.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/sync/common/exploration_feature.h"

namespace Vantorel {
namespace {

constexpr float kMoving = 0.15f;       // m/s above which the body moves
constexpr float kTurnFromTier = 0.15f;  // the direction is smoothed from this tier on
constexpr float kPhaseWrap = 30;       // gait cycles
constexpr float kSlowAir = 0.8f;        // m/s below which a jump takes the standing clip
constexpr float kHardLanding = 2;       // m/s above which a long fall lands hard
constexpr int32_t kHardLandingClip = 6;
constexpr float kStartFade = 0.2f;  // s

float Wrap180(float degrees) { return AngleDelta(0, degrees); }

float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

// Also right for negative input: -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }

// The share by which a value moves toward its target in dt' over the time t.
float Smooth(float t, float dt) { return t <= 0.0001f ? 1 : 1 - std::exp(-dt / t); }

// Exponential, so the result does not depend on the frame rate: with t 0.1 and dt 0.016 about 15 %
// of the gap closes. The target is approached but not reached, which is why callers snap small
// weights to 0.
void MoveToward(float& value, float target, float t, float dt) { value += (target - value) * Smooth(t, dt); }

// One gait cycle: seconds, metres covered and the clip's angle in degrees. Natural() is the speed
// at which the feet do not slide at playing rate 1.
struct Cycle {
    float period = 1, stride = 0, angle = 0;
    float Natural() const { return stride / std::max(0.05f, period); }
};

// A clip may hold several cycles: 2 s with 2 cycles at 1.5 m/s gives a period of 1 s and a stride
// of 1.5 m.
Cycle CycleOf(const LayerGaitClip& clip) {
    float period = clip.length / std::max(1.0f, clip.cycles);
    return {period, period * clip.speed, clip.angle};
}

// Period and stride are mixed separately, so the speed is their quotient and not the mean of both
// speeds: halfway between 1 s / 1.5 m and 0.7 s / 2.8 m it is 2.15 / 0.85 = 2.53 m/s, not 2.75.
// TargetTier and WalkToJog rely on this same mix.
Cycle Blend(const Cycle& a, const Cycle& b, float share) {
    return {a.period + (b.period - a.period) * share, a.stride + (b.stride - a.stride) * share,
            a.angle + share * Wrap180(b.angle - a.angle)};
}

// The gait cycles of the four tiers in the current direction.
struct Tiers {
    std::array<Cycle, 4> cycle;
    // The two neighbouring 45 degree sectors the direction lies between, and the share f of the
    // upper one.
    int32_t lo = 0, hi = 1;
    float f = 0;
};

// The gait table holds the walk at 0 to 7, the slow walk at 8 to 15, the jog at 16 to 23, one clip
// per sector, and the single sprint clip at 24.
int32_t WalkBlock(bool slowWalk) { return slowWalk ? 8 : 0; }

Tiers TiersAt(float dir, const LayerClipSet& clips, bool slowWalk) {
    Tiers t;
    float s = dir / 45;
    // At 350 degrees s is 7.78, so lo is 7, hi wraps to 0 and f is 0.78. The modulo also catches a
    // direction rounded up to exactly 360.
    t.lo = static_cast<int32_t>(std::floor(s)) % 8;
    if (t.lo < 0) t.lo += 8;
    t.hi = (t.lo + 1) % 8;
    t.f = s - std::floor(s);
    int32_t walk = WalkBlock(slowWalk);
    t.cycle[1] = Blend(CycleOf(clips.gaits[walk + t.lo]), CycleOf(clips.gaits[walk + t.hi]), t.f);
    t.cycle[2] = Blend(CycleOf(clips.gaits[16 + t.lo]), CycleOf(clips.gaits[16 + t.hi]), t.f);
    t.cycle[3] = CycleOf(clips.gaits[24]);
    // Standing borrows the walk's period with no stride, so between tiers 0 and 1 the speed grows
    // in proportion to the tier; TargetTier's v / n1 depends on it.
    t.cycle[0] = {t.cycle[1].period, 0, 0};
    return t;
}

// The tier 1 + k between walk and jog whose speed, with the walk's rate limit S easing off
// toward the jog, is v.
float WalkToJog(const Tiers& t, float v, float limit) {
    auto speedAt = [&](float k) {
        Cycle c = Blend(t.cycle[1], t.cycle[2], k);
        return c.Natural() * (limit - (limit - 1) * k);
    };
    float low = 0, high = 1;
    // Bisection, 20 halvings, to about a millionth. The caller passes v above the speed at k = 0
    // (walk times limit) and at most the one at k = 1 (jog), so a crossing lies between low and
    // high.
    for (int i = 0; i < 20; ++i) {
        float mid = (low + high) / 2;
        (speedAt(mid) < v ? low : high) = mid;
    }
    return (low + high) / 2;
}

float TargetTier(const AnimLayerState& s, const Tiers& t, float v, bool moving, const AnimLayerTuning& tuning) {
    if (!moving) return 0;
    float n1 = t.cycle[1].Natural(), n2 = t.cycle[2].Natural(), n3 = t.cycle[3].Natural();
    if (v <= n1) return v / std::max(0.05f, n1);
    // How far the walk may be sped up before jog is mixed in; the cap at n2 / n1 keeps the sped-up
    // walk from outrunning the jog. With walk 1.5, jog 3 and walkRate 1.2, speeds up to 1.8 m/s
    // stay on tier 1 and the playing rate makes up the difference.
    float limit = std::min(std::max(1.0f, tuning.walkRate),
                           std::max(1.0f, std::min(tuning.rateMax, n2 / std::max(0.05f, n1))));
    if (v <= n1 * limit) return 1;
    if (v <= n2) return 1 + WalkToJog(t, v, limit);
    // There is only a forward sprint clip, so outside the cone the tier stays at jog and only the
    // rate rises.
    if (std::fabs(Wrap180(s.dir)) > tuning.sprintCone) return 2;
    if (v > n3) return 3;
    const Cycle& c2 = t.cycle[2];
    const Cycle& c3 = t.cycle[3];
    // Solves v = blended stride / blended period for k. With jog 0.7 s / 2.8 m, sprint 0.6 s / 4.2
    // m and v = 5: 0.7 / (1.4 + 0.5) = 0.37. A divisor near 0 has no usable solution and gives
    // plain jog.
    float divisor = (c3.stride - c2.stride) - (c3.period - c2.period) * v;
    float k = std::fabs(divisor) < 0.0001f ? 0 : std::clamp((c2.period * v - c2.stride) / divisor, 0.0f, 1.0f);
    return 2 + k;
}

void EnterAir(AnimLayerState& s, const LayerClipSet& clips, float v) {
    int32_t clip = 0;
    if (v >= kSlowAir) {
        // The clip is chosen once, from the direction at take-off: 0 standing, 1 ahead, 5 ahead
        // near sprint, 3 back, 2 and 4 the sides. Direction 270 wraps to -90 and takes 4.
        float ahead = Wrap180(s.dir);
        if (std::fabs(ahead) <= 45) clip = s.tier > 2.5f ? 5 : 1;
        else if (std::fabs(ahead) >= 135) clip = 3;
        else clip = ahead > 0 ? 2 : 4;
    }
    s.airStage = 1;
    s.airClip = s.landClip = clip;
    AirClipTimes times = AirClipTiming(clips, clip);
    s.airTime = times.airStart;
    s.landTime = times.landStart;
    // airWeight is left as it is, so a jump that begins during a landing blends on from the
    // present weight.
    s.airStageTime = 0;
    s.airMix = 0;
}

// Stages: 0 on the ground, 1 aloft, 2 landing. Stage 1 holds its clip at loopEnd until ground
// contact; stage 2 plays the landing and starts fading the weight 0.25 s before its end; stage 0
// fades out what is left.
void StepAir(AnimLayerState& s, const AnimLayerInput& in, const LayerClipSet& clips, float v,
             const AnimLayerTuning& tuning, float dt) {
    if (!tuning.air) {
        s.airStage = 0;
        s.inAirTime = 0;
        s.airWeight = 0;
        return;
    }
    s.inAirTime = in.inAir ? s.inAirTime + dt : 0;
    // Losing the ground for less than airDelay, as on a step, starts no jump. Stage 2 is let
    // through, so a new jump can cut a landing short.
    if (s.airStage != 1 && s.inAirTime >= tuning.airDelay) EnterAir(s, clips, v);
    if (s.airStage == 1) {
        s.airStageTime += dt;
        s.airTime = std::min(AirClipTiming(clips, s.airClip).loopEnd, s.airTime + dt);
        MoveToward(s.airWeight, 1, tuning.airIn, dt);
        if (in.inAir) return;
        s.airStage = 2;
        // airStageTime counts from EnterAir, so airDelay is not part of the fall time compared
        // here.
        if (s.airStageTime > tuning.fall && v > kHardLanding) {
            s.landClip = kHardLandingClip;
            float length = clips.air[kHardLandingClip];
            // The entry point scales with the clip: one of 1.4 s begins at 0.54 s. Without a known
            // length the unscaled 0.27 s is used.
            s.landTime = length <= 0.05f ? 0.27f : 0.27f * (length / 0.7f);
        } else {
            s.landClip = s.airClip;
            s.landTime = std::max(AirClipTiming(clips, s.airClip).landStart, s.airTime);
        }
        return;
    }
    if (s.airStage == 2) {
        float landEnd = AirClipTiming(clips, s.landClip).landEnd;
        s.landTime = std::min(landEnd, s.landTime + dt);
        MoveToward(s.airMix, 1, 0.05f, dt);
        if (s.landTime >= landEnd - 0.25f) MoveToward(s.airWeight, 0, tuning.airOut, dt);
        if (s.landTime >= landEnd || s.airWeight < 0.02f) s.airStage = 0;
        return;
    }
    MoveToward(s.airWeight, 0, tuning.airOut, dt);
    if (s.airWeight < 0.001f) s.airWeight = 0;
}

// Distance around the cycle: 0.95 and 0.05 are 0.1 apart, not 0.9.
float CircularGap(float a, float b) {
    float d = std::fabs(Frac(a) - Frac(b));
    return std::min(d, 1 - d);
}

// Stops lie in pairs per quadrant, from 8 for walking and from 16 for running; quadrant 1 after a
// jog gives 18 and 19. Of the pair, the one whose foot phase is nearer to the current gait phase
// is taken, so the legs need not jump.
int32_t StopClip(const AnimLayerState& s, const LayerClipSet& clips) {
    int32_t m = 2 * (AngleQuadrant(s.dir) + (s.tierPeak >= 1.5f ? 8 : 4));
    float foot = Frac(std::max(0.0f, s.phase));
    return CircularGap(clips.edges[m + 1].footPhase, foot) < CircularGap(clips.edges[m].footPhase, foot) ? m + 1 : m;
}

struct EdgeInput {
    bool moving;
    float v, walk, jog;  // body speed and the natural speeds of walk and jog
};

// Plays one clip for setting off (mode 1) or stopping (mode 2) over the gait. A mode lasts until
// its weight has faded below 0.01, and no other edge can begin before that.
void StepEdges(AnimLayerState& s, const AnimLayerInput& in, const LayerClipSet& clips, const EdgeInput& e,
               const AnimLayerTuning& tuning, float dt) {
    bool blocked = !tuning.edges || !in.active || in.paused || in.inAir || s.airStage != 0 ||
                   (std::isfinite(in.travWeight) && in.travWeight > 0);
    // The recent highest tier, falling by 2 per second: after a jog at tier 2 it stays at or above
    // 1.5 for 0.25 s, so a stop still knows the gait although the tier is already sinking.
    s.tierPeak = std::max(s.tierPeak - 2 * dt, s.tier);
    if (s.edgeMode == 0 && !blocked && s.initialized) {
        int32_t mode = 0;
        if (e.moving && !s.wasMoving && s.stillTime >= tuning.edgeStill) {
            // A negative gait means none is known; the speed then decides, with the midpoint of
            // walk and jog as the border.
            bool run = in.gait >= 2 || (in.gait < 0 && e.v > (e.walk + e.jog) / 2);
            s.edgeClip = (run ? 4 : 0) + AngleQuadrant(s.dir);
            mode = 1;
        } else if (!e.moving && s.wasMoving && s.movingTime >= tuning.stopAfter && s.tierPeak >= 0.6f) {
            s.edgeClip = StopClip(s, clips);
            mode = 2;
        }
        if (mode != 0) {
            s.edgeMode = mode;
            s.edgeTime = 0;
            s.edgeStartDir = s.dir;
            s.edgeFading = s.edgePhaseSynced = false;
        }
    }
    // Updated only after the test above, which needs the times up to the previous frame; done
    // earlier, stillTime would be 0 in the very frame a start is looked for.
    s.stillTime = e.moving ? 0 : std::min(10.0f, s.stillTime + dt);
    s.movingTime = e.moving ? std::min(10.0f, s.movingTime + dt) : 0;
    s.wasMoving = e.moving;
    if (s.edgeMode == 0) return;
    const LayerEdgeClip& clip = clips.edges[std::clamp(s.edgeClip, 0, kLayerEdgeClips - 1)];
    s.edgeTime = std::min(clip.length, s.edgeTime + dt);
    bool start = s.edgeMode == 1;
    bool abort = false;
    if (start) {
        abort = blocked || !e.moving || std::fabs(Wrap180(s.dir - s.edgeStartDir)) > tuning.startTurnLimit;
        // Done once, on entering the last 0.2 s; without the flag the phase would be set back
        // every frame of the fade. Phase 12.7 with foot phase 0.4 becomes 12.4.
        if (!s.edgePhaseSynced && s.edgeTime >= std::max(0.0f, clip.length - kStartFade)) {
            s.phase = std::floor(s.phase) + clip.footPhase;  // the gait cycle goes on where the step ends
            s.edgePhaseSynced = true;
            s.edgeFading = true;
        }
    } else {
        abort = blocked || e.moving;
        if (s.edgeTime >= clip.length - tuning.edgeOut) s.edgeFading = true;
    }
    if (abort) {
        MoveToward(s.edgeWeight, 0, tuning.edgeAbort, dt);
    } else if (s.edgeFading) {
        // Linear, unlike the abort, so the fade from full weight ends after a known time, matching
        // the clip's remaining length.
        s.edgeWeight = std::max(0.0f, s.edgeWeight - dt / std::max(0.02f, start ? kStartFade : tuning.edgeOut));
    } else {
        MoveToward(s.edgeWeight, 1, tuning.edgeIn, dt);
    }
    if ((abort || s.edgeFading) && s.edgeWeight < 0.01f) {
        s.edgeMode = 0;
        s.edgeWeight = 0;
    }
}

void StepWeights(AnimLayerState& s, const AnimLayerInput& in, const AnimLayerTuning& tuning, float dt) {
    float target = in.active && !in.paused ? 1 : 0;
    MoveToward(s.weight, target, in.paused ? tuning.pauseBlend : tuning.blend, dt);
    if (target == 0 && s.weight < 0.002f) s.weight = 0;
    // The full-body share is for empty hands only: a copy that is armed or busy keeps the layer to
    // the lower body.
    float full = tuning.full && !in.armed && !in.busy ? 1 : 0;
    float on = in.lowerOff ? 0 : 1;
    // In the first frame these two shares jump to their targets, as there is no earlier value to
    // blend from; the overall weight still fades in.
    if (s.initialized) {
        MoveToward(s.fullOn, full, tuning.weightBlend, dt);
        MoveToward(s.lowerOn, on, tuning.weightBlend, dt);
    } else {
        s.fullOn = full;
        s.lowerOn = on;
    }
    s.initialized = true;
}

// Where a slot's clip stands: every slot plays in step with the one gait phase.
float SlotTime(const AnimLayerState& s, const LayerClipSet& clips, bool slowWalk, int32_t tier, int32_t sector) {
    std::array<ClipTimes, 8> walk;
    std::array<ClipTimes, 9> faster;
    auto times = [](const LayerGaitClip& g) { return ClipTimes{g.length, g.cycles, g.phase, {g.speed, g.angle}}; };
    // Every clip's timing is handed over, not just the slot's; the sprint is the ninth entry of
    // the faster table.
    for (int i = 0; i < 8; ++i) walk[i] = times(clips.gaits[WalkBlock(slowWalk) + i]);
    for (int i = 0; i < 9; ++i) faster[i] = times(clips.gaits[16 + i]);
    return ClipCycleTime(walk, faster, ClipClock{s.phase, s.idleClock}, tier, sector);
}

// Slots 0 and 1 hold the even tier, 2 and 3 the odd one, and within each pair the even sector
// comes first. Crossing a border thus swaps only clips whose weight is about 0. At tier 1.4 a is
// 2, b is 1 and tierMix, the share of b, is 0.6; at 1.99 and 2.01 tier 2 stays in place while b
// changes from 1 to 3 at a share of 0.01.
void FillSlots(AnimLayerFeed& feed, const AnimLayerState& s, const LayerClipSet& clips, const Tiers& t, int32_t j,
               float share, bool slowWalk) {
    int32_t a = j % 2 == 0 ? j : j + 1, b = j % 2 == 0 ? j + 1 : j;
    feed.tierMix = j % 2 == 0 ? share : 1 - share;
    int32_t even = t.lo % 2 == 0 ? t.lo : t.hi, odd = t.lo % 2 == 0 ? t.hi : t.lo;
    feed.dirMixA = feed.dirMixB = t.lo % 2 == 0 ? t.f : 1 - t.f;
    // Slow-walk clips are addressed as sectors 8 to 15 of tier 1.
    auto sector = [&](int32_t tier, int32_t dir) { return static_cast<float>(dir + (tier == 1 && slowWalk ? 8 : 0)); };
    auto time = [&](int32_t tier, int32_t dir) { return SlotTime(s, clips, slowWalk, tier, dir); };
    feed.tier0 = feed.tier1 = static_cast<float>(a);
    feed.tier2 = feed.tier3 = static_cast<float>(b);
    feed.dir0 = sector(a, even);
    feed.dir1 = sector(a, odd);
    feed.dir2 = sector(b, even);
    feed.dir3 = sector(b, odd);
    feed.time0 = time(a, even);
    feed.time1 = time(a, odd);
    feed.time2 = time(b, even);
    feed.time3 = time(b, odd);
}

float Weight01(float w) { return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0; }
float FiniteOr0(float x) { return std::isfinite(x) ? x : 0; }

// Fields are copied only with a weight above 0 and otherwise keep the feed's defaults. Non-finite
// values become 0 first, because a clamp alone would let NaN through.
void PassThrough(AnimLayerFeed& feed, const AnimLayerInput& in) {
    if (float w = Weight01(in.travWeight); w > 0) {
        feed.travClip = std::isfinite(in.travClip) && in.travClip >= 0 ? in.travClip : 0;
        feed.travStage = std::clamp(FiniteOr0(in.travStage), 0.0f, 2.0f);
        feed.travTime = FiniteOr0(in.travTime);
        feed.travWeight = w;
    }
    if (float w = Weight01(in.strikeWeight); w > 0) {
        feed.strikeClip = std::clamp(FiniteOr0(in.strikeClip), 0.0f, 20.0f);
        feed.strikeTime = FiniteOr0(in.strikeTime);
        feed.strikeWeight = w;
    }
}

}  // namespace

// Same order as LayerFieldValues, entry for entry; a field added or moved in one must be added or
// moved in the other.
const std::array<const char*, kLayerFields> kLayerFieldNames = {
    "tier0",      "dir0",      "time0",     "tier1",      "dir1",        "time1",      "tier2",
    "dir2",       "time2",     "tier3",     "dir3",       "time3",       "dirMixA",    "dirMixB",
    "tierMix",    "airClip0",  "airTime0",  "airClip1",   "airTime1",    "airMix",     "airWeight",
    "lowerWeight", "fullWeight", "travClip", "travStage", "travTime",    "travWeight", "edgeClip",
    "edgeTime",   "edgeWeight", "strikeClip", "strikeTime", "strikeWeight"};

std::array<float, kLayerFields> LayerFieldValues(const AnimLayerFeed& f) {
    return {f.tier0,     f.dir0,       f.time0,       f.tier1,     f.dir1,      f.time1,      f.tier2,
            f.dir2,      f.time2,      f.tier3,       f.dir3,      f.time3,     f.dirMixA,    f.dirMixB,
            f.tierMix,   f.airClip0,   f.airTime0,    f.airClip1,  f.airTime1,  f.airMix,     f.airWeight,
            f.lowerWeight, f.fullWeight, f.travClip,  f.travStage, f.travTime,  f.travWeight, f.edgeClip,
            f.edgeTime,  f.edgeWeight, f.strikeClip,  f.strikeTime, f.strikeWeight};
}

AirClipTimes AirClipTiming(const LayerClipSet& set, int32_t clip) {
    struct Row {
        float reference;
        AirClipTimes times;
    };
    // Times in seconds for a clip of the reference length, scaled to the real one: clip 1 at twice
    // its 1.0333 s has loopEnd 0.8 and landStart 0.94. With no known length the times stay
    // unscaled, but landEnd is still capped at the length, so such a landing ends at once.
    static constexpr std::array<Row, kLayerAirClips> kRows = {{{3.3333f, {0.27f, 0.53f, 0.6f, 1.2f}},
                                                              {1.0333f, {0, 0.4f, 0.47f, 1.03f}},
                                                              {1.0333f, {0, 0.5f, 0.6f, 1.03f}},
                                                              {0.9333f, {0, 0.5f, 0.62f, 0.93f}},
                                                              {1.0333f, {0, 0.5f, 0.6f, 1.03f}},
                                                              {1.3f, {0, 0.55f, 0.67f, 1.3f}},
                                                              {0.7f, {0.27f, 0.3f, 0.4f, 0.7f}},
                                                              {0.4667f, {0, 0.2f, 0.2f, 0.46f}}}};
    size_t i = static_cast<size_t>(std::clamp(clip, 0, kLayerAirClips - 1));
    float length = set.air[i];
    float scale = length <= 0.05f ? 1 : length / kRows[i].reference;
    AirClipTimes t = kRows[i].times;
    return {t.airStart * scale, t.loopEnd * scale, t.landStart * scale, std::min(t.landEnd * scale, length)};
}

AnimLayerFeed ComputeLayerFeed(AnimLayerState& s, const AnimLayerInput& in, const LayerClipSet& clips,
                               const AnimLayerTuning& tuning) {
    AnimLayerFeed feed;
    float dt = std::isfinite(in.dt) ? std::clamp(in.dt, 0.001f, 0.1f) : 0.016f;
    float v = std::isfinite(in.speed) && in.speed > 0 ? in.speed : 0;
    bool moving = v > kMoving;
    if (moving && std::isfinite(in.moveAngle)) {
        float a = Wrap360(-in.moveAngle);
        // Below tier 0.15 the new direction is taken at once, so a copy setting off does not swing
        // round from its old heading. While it stands, dir keeps its last value, which StopClip
        // needs.
        if (s.initialized && s.tier >= kTurnFromTier) a = Wrap360(s.dir + Wrap180(a - s.dir) * Smooth(tuning.turn, dt));
        s.dir = a;
    }
    Tiers t = TiersAt(s.dir, clips, in.slowWalk);
    float m = TargetTier(s, t, v, moving, tuning);
    if (s.initialized) m = s.tier + (m - s.tier) * Smooth(tuning.tierBlend, dt);
    s.tier = std::clamp(m, 0.0f, 3.0f);
    if (!moving && s.tier < 0.002f) s.tier = 0;

    // At most 2, so tier 3 becomes j 2 with share 1 and j + 1 stays within the four cycles.
    int32_t j = std::min(static_cast<int32_t>(std::floor(s.tier)), 2);
    float share = s.tier - static_cast<float>(j);
    Cycle blend = Blend(t.cycle[j], t.cycle[j + 1], share);
    feed.period = blend.period;
    feed.natural = blend.Natural();
    feed.rate = feed.natural > 0.05f && moving ? std::clamp(v / feed.natural, tuning.rateMin, tuning.rateMax) : 1;
    // Wrapping at a whole number of cycles leaves the foot position unchanged while keeping the
    // number small enough for float precision.
    s.phase = std::fmod(s.phase + feed.rate * dt / std::max(0.05f, blend.period), kPhaseWrap);
    s.idleClock = std::fmod(s.idleClock + dt, std::max(0.5f, clips.idleLength - 0.05f));

    StepAir(s, in, clips, v, tuning, dt);
    StepEdges(s, in, clips, {moving, v, t.cycle[1].Natural(), t.cycle[2].Natural()}, tuning, dt);
    StepWeights(s, in, tuning, dt);

    FillSlots(feed, s, clips, t, j, share, in.slowWalk);
    feed.airClip0 = static_cast<float>(s.airClip);
    feed.airTime0 = s.airTime;
    feed.airClip1 = static_cast<float>(s.landClip);
    feed.airTime1 = s.landTime;
    feed.airMix = s.airMix;
    feed.airWeight = s.airWeight;
    feed.lowerWeight = s.weight * s.lowerOn;
    // Scaled by lowerWeight, so the full-body part never exceeds the lower-body part and fades
    // with it.
    feed.fullWeight = feed.lowerWeight * s.fullOn;
    feed.edgeClip = static_cast<float>(s.edgeClip);
    feed.edgeTime = s.edgeTime;
    feed.edgeWeight = s.edgeWeight;
    PassThrough(feed, in);

    feed.tierLow = j;
    feed.tierShare = share;
    feed.dirLow = t.lo;
    feed.dirHigh = t.hi;
    feed.dirShare = t.f;
    feed.legSpeed = moving || s.tier > 0.01f ? feed.rate * feed.natural : 0;
    // What the rate limits and the tier's smoothing leave uncorrected: a natural speed of 7 at
    // rate 1.2 gives legs at 8.4, so a body at 9 m/s has a slip of -0.6.
    feed.slip = feed.legSpeed - v;
    feed.pelvis = std::min(1.0f, s.tier) * blend.angle;
    // A traversal or strike keeps the feed active even when the layer's own weight is 0; air and
    // edge weights do not count.
    feed.active = s.weight > 0 || feed.travWeight > 0 || feed.strikeWeight > 0;
    return feed;
}

}  // namespace Vantorel
