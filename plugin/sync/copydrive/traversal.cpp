/*
 * Plays the climbs and vaults of remote players on their copies. Text lines from the network are
 * parsed and checked, then parked in the player's TraversalRecord with a delay, so a running move
 * goes on until the next one is due. Stepping counts the delays down, starts the move, and drives
 * the clip from how far the body has come between the line's two points rather than from time
 * alone. The step's phase goes to the entity's exploration values, and a zeroed set is sent once
 * when the move is over. The record carries all state between calls, and only the log counters are
 * shared by all copies.
 */
#include "plugin/sync/copydrive/traversal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/common/exploration_feature.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/animation_layer.h"

namespace Vantorel {
namespace {

// Upper bound for both the start and the end delay, so a bad delay estimate can't hold a move back
// longer than this.
constexpr float kLongestDelay = 0.6f;  // s
// Time for the weight to go from 0 to 1 or back; also the head start that Start leaves before
// lift-off.
constexpr float kFade = 0.12f;         // s
// A body that stops short of the end point would otherwise keep its move active for good; past
// this age it is released.
constexpr float kLongestMove = 5;      // s
// A release runs the clip at 1.3 times speed, so at most about 0.78 s of clip still plays before
// the move is cut.
constexpr float kLongestRelease = 0.6f;
constexpr float kLift = 0.02f;  // share of the lift curve at which the body leaves the ground
constexpr uint32_t kStepLines = 160;
constexpr uint32_t kMoveLines = 40;
constexpr std::string_view kPrefix = "TRV|";

// Lines written so far for all copies together. The counts are not reset, so both logs fall silent
// once their limits are reached.
struct LogCounts {
    uint32_t steps = 0, moves = 0;
};
LogCounts& Counts() {
    static LogCounts counts;
    return counts;
}

unsigned long long Id(uint64_t id) { return static_cast<unsigned long long>(id); }

template <class T>
bool ReadField(const char*& at, const char* end, T& value) {
    // std::from_chars takes a minus sign but no plus, so a plus is skipped here.
    if (at < end && *at == '+') ++at;
    auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc()) return false;
    at = next;
    return true;
}

// Horizontal distance only; height is left to Rise, which is signed and negative when the move
// ends lower than it began.
float Way(const TraversalLine& l) { return std::hypot(l.to[0] - l.from[0], l.to[1] - l.from[1]); }
float Rise(const TraversalLine& l) { return l.to[2] - l.from[2]; }
float Delay(float seconds) { return std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kLongestDelay) : 0; }
float Length(const TraversalClip& c) { return c.phases[0] + c.phases[1] + c.phases[2]; }

// Clip index by move and size. Climbs take 0..2, or 16..18 with itp, by rise. Vaults without itp
// take 3..5, or 6..8 when fast, by depth: depth 0.5 and fast gives 1 + 6 = 7. Vaults with itp take
// 9..15 by speed, then depth: 3 m/s and depth 0.5 gives 12.
int32_t ChooseClip(const TraversalLine& l, bool itp, float speed) {
    float rise = Rise(l);
    if (l.kind == 1) {
        if (itp) return rise < 1.2f ? 16 : rise < 1.6f ? 17 : 18;
        return rise < 1.5f ? 0 : rise < 2.6f ? 1 : 2;
    }
    if (!itp) return (l.depth < 0.25f ? 0 : l.depth < 0.7f ? 1 : 2) + (l.fast ? 6 : 3);
    // Without a usable speed the line's fast flag stands in: 7 m/s falls in the running group, 3
    // m/s in the middle one.
    float s = std::isfinite(speed) && speed >= 0 ? speed : l.fast ? 7.0f : 3.0f;
    if (s < 1) return l.depth >= 1 ? 10 : 9;
    if (s < 6.5f) return l.depth >= 0.5f ? 12 : 11;
    return l.depth < 0.5f ? 13 : l.depth < 1.5f ? 14 : 15;
}

// Turns the pending move into the current one and clears all progress of the last, including its
// release and rise latch.
void Start(TraversalRecord& r, float speed) {
    bool wasActive = r.active;
    r.waiting = false;
    r.active = true;
    r.itp = r.pendingItp;
    r.female = r.pendingFemale;
    r.line = r.pendingLine;
    r.clip = ChooseClip(r.line, r.itp, speed);
    r.clipTime = r.age = r.releaseTime = r.latchWay = 0;
    r.releasing = r.riseLatched = false;
    // A move that replaces a running one keeps the weight, so the copy doesn't drop out of the
    // pose between the two.
    if (!wasActive) r.weight = 0;
    // These vaults skip most of the run-up and begin one fade before lift-off: with lift-off 0.3 s
    // into the clip they start at 0.18 s, fully blended in when the body rises.
    if (r.line.kind == 2 && r.line.fast && !r.itp) {
        const TraversalClip& clip = TraversalClipOf(r.clip, r.female);
        r.clipTime = std::max(0.0f, Length(clip) * InverseCurveLookup(clip.lift, kLift) - kFade);
    }
}

// The share of the clip the body's progress calls for, and whether the move is done.
float TargetFraction(TraversalRecord& r, const TraversalClip& clip, float way, float rise, float length, float dt,
                     bool& done) {
    done = false;
    if (r.line.kind == 2) {
        done = way >= 0.995f;
        return SampleCurve16(clip.way, way, 0);
    }
    // A climb has two stages: the rise drives the clip first, and once the body is nearly up, the
    // rest of the way does.
    float top = SampleCurve16(clip.lift, 0.98f, 0);
    // Latched once per move, so a body that sinks a little afterwards doesn't throw the clip back
    // to the first stage. The 0.95 cap keeps the divisor below at 0.05 or more.
    if (rise >= 0.97f && !r.riseLatched) {
        r.riseLatched = true;
        r.latchWay = std::min(0.95f, way);
    }
    if (!r.riseLatched) {
        // Still on the ground: the clip runs in real time but waits at the lift-off point until
        // the body rises.
        if (rise < 0.03f) return std::min(InverseCurveLookup(clip.lift, kLift), (r.clipTime + dt) / length);
        return SampleCurve16(clip.lift, rise, 0);
    }
    // Share of the way left since the latch: latched at 0.4 and now at 0.7 gives 0.5, halfway from
    // `top` to the clip's end.
    float k = std::clamp((way - r.latchWay) / (1 - r.latchWay), 0.0f, 1.0f);
    done = k >= 0.995f;
    return top + (1 - top) * k;
}

// Times are seconds into the clip and plantSpeed is in m/s. The depth shares place a plant across
// the obstacle, and the leads are taken off that distance. A plant2Start of 0 means there is no
// second plant.
struct PlantRow {
    float plant1Start, plant1End, plant2Start, plant2End, reachTime, plantSpeed, depthShare1, depthShare2, approach,
        lead1Male, lead1Female, lead2Male, lead2Female;
};

constexpr PlantRow kPlantRows[] = {
    {0.4667f, 0.5667f, 0, 0, 0.7667f, 2.6087f, 0.3f, 0, 0.5f, 0.0636f, 0.0758f, 0, 0},
    {0.3667f, 0.4f, 0, 0, 0.8f, 3.6875f, 0.5f, 0, 1.05f, -0.1411f, -0.233f, 0, 0},
    {0.2667f, 0.6333f, 0, 0, 0.8667f, 3.92f, 0.3f, 0, 0.5f, 0.6877f, 0.6806f, 0, 0},
    {0.2333f, 0.3f, 0.7f, 0.8f, 1.0333f, 4.86f, 0.15f, 0.85f, 0.5f, 0.6062f, 0.5622f, -0.5779f, -0.5917f},
    {0.2333f, 0.3333f, 0, 0, 0.7333f, 4.86f, 0.4f, 0, 0.5f, 0.5752f, 0.5222f, 0, 0},
    {0.1667f, 0.2333f, 0.5333f, 0.6333f, 0.8f, 5.74f, 0.05f, 0.85f, 0.5f, 0.5287f, 0.5077f, -0.3307f, -0.33f},
    {0.5f, 0.5667f, 0.8667f, 1.0f, 1.0667f, 4.33f, 0.1f, 0.9f, 0.5f, -0.2114f, -0.195f, -0.0419f, -0.0058f},
};

// Row 0 belongs to clip 9 and row 6 to clip 15, the range ChooseClip gives for itp vaults; a new
// clip there needs its row in the same order.
const PlantRow& PlantRowOf(int32_t clip) { return kPlantRows[std::clamp(clip - 9, 0, 6)]; }

// Distance along the way at the clip time, from the row's plants for way w and depth d.
float PlantDistance(const PlantRow& p, float w, float depth, bool female, float time) {
    if (time <= 0) return 0;
    float d = std::clamp(depth, 0.0f, 4.0f);
    // What remains of the way after the obstacle's depth and the approach share; zero when the way
    // is too short for both.
    float before = std::max(w - p.approach - d, 0.0f);
    struct Point {
        float t, d;
    };
    Point points[6];
    int n = 0;
    points[n++] = {0, 0};
    // For the first row with w 2, depth 0.5 and not female: before is 1, so d1 = 0.15 + 1 - 0.0636
    // = 1.0864 m at 0.4667 s. At half that time the result is 0.5432 m.
    float d1 = p.depthShare1 * d + before - (female ? p.lead1Female : p.lead1Male);
    points[n++] = {p.plant1Start, d1};
    points[n++] = {p.plant1End, d1 + (p.plant1End - p.plant1Start) * p.plantSpeed};
    if (p.plant2Start > 0) {
        float d2 = before + p.depthShare2 * d - (female ? p.lead2Female : p.lead2Male);
        points[n++] = {p.plant2Start, d2};
        points[n++] = {p.plant2End, d2 + (p.plant2End - p.plant2Start) * p.plantSpeed};
    }
    points[n++] = {p.reachTime, w};
    // Keeps the distances within the way and from running backwards, which a short way or a large
    // lead could otherwise cause.
    for (int i = 1; i < n; ++i) points[i].d = std::max(std::min(points[i].d, w), points[i - 1].d);
    for (int i = 1; i < n; ++i) {
        if (time > points[i].t) continue;
        float span = std::max(0.0001f, points[i].t - points[i - 1].t);
        float share = std::clamp((time - points[i - 1].t) / span, 0.0f, 1.0f);
        return points[i - 1].d + (points[i].d - points[i - 1].d) * share;
    }
    return points[n - 1].d;
}

// Third-person vault clips plant their hands at fixed times: the body is pulled to where the
// clip has it along the way, and down onto the obstacle's top.
void CorrectBody(const TraversalRecord& r, float length, float z, TraversalStep& step) {
    const TraversalLine& l = r.line;
    float w = Way(l);
    // Reads step.wayProgress, so it must run after that is set. The way check also guards the
    // divisions by w below.
    if (!r.active || !r.itp || l.kind != 2 || w <= 0.05f) return;
    const PlantRow& row = PlantRowOf(r.clip);
    float e = PlantDistance(row, w, l.depth, r.female, std::min(length, r.clipTime));
    // Gap between the clip's place and the body's, limited to half a metre either way so that a
    // poor match can't throw the copy.
    float m = std::clamp(e - step.wayProgress * w, -0.5f, 0.5f);
    float ux = (l.to[0] - l.from[0]) / w, uy = (l.to[1] - l.from[1]) / w;
    step.offsetX = ux * r.weight * m;
    step.offsetY = uy * r.weight * m;
    // The height aimed at stays at the start until the first plant ends, then goes evenly to the
    // end height at reachTime. The offset only lowers: start height 10, no rise, body at 10.8 and
    // weight 0.5 give -0.4.
    float share = std::clamp((r.clipTime - row.plant1End) / std::max(0.05f, row.reachTime - row.plant1End), 0.0f, 1.0f);
    float dz = std::clamp(l.from[2] + Rise(l) * share - z, -2.5f, 0.0f);
    step.offsetZ = r.weight * dz;
}

// Splits the clip time into a phase and the time within it: phases of 0.3, 0.4 and 0.5 s at 0.8 s
// give phase 2 at 0.1 s. The time stops 0.01 s before the end, so a finished clip holds its last
// pose.
void FillPhase(const TraversalClip& clip, float length, float clipTime, TraversalStep& step) {
    step.clipTime = length - 0.01f > 0 ? std::min(clipTime, length - 0.01f) : 0;
    float t = step.clipTime;
    if (t < clip.phases[0]) {
        step.phase = 0;
        step.phaseTime = t;
    } else if (t < clip.phases[0] + clip.phases[1]) {
        step.phase = 1;
        step.phaseTime = t - clip.phases[0];
    } else {
        step.phase = 2;
        step.phaseTime = t - clip.phases[0] - clip.phases[1];
    }
}

void Explore(const Engine::Handle<Engine::IScriptable>& entity, int32_t type, int32_t state, int32_t third, float phase) {
    ApplyExplorationValues(entity, type, state, third, phase);
}

}  // namespace

// Ten fields parted by bars: kind, from, to, height, depth, fast. "2|0|0|1|2|0|1|0.8|0.5|1" is a
// fast vault of 2 m with no rise. `line` is written only on success; ranges are not checked here.
bool ReadTraversalLine(std::string_view text, TraversalLine& line) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    TraversalLine read;
    float* numbers[8] = {&read.from[0], &read.from[1], &read.from[2], &read.to[0],
                         &read.to[1],   &read.to[2],   &read.height,  &read.depth};
    int32_t fast = 0;
    if (!ReadField(at, end, read.kind)) return false;
    for (float* number : numbers) {
        if (at == end || *at++ != '|' || !ReadField(at, end, *number)) return false;
    }
    if (at == end || *at++ != '|' || !ReadField(at, end, fast)) return false;
    read.fast = fast != 0;
    line = read;
    return true;
}

bool ParseTraversalLine(std::string_view text, TraversalLine& line) {
    TraversalLine read;
    if (!ReadTraversalLine(text, read) || ValidateTraversalLine(read)) return false;
    line = read;
    return true;
}

// Returns the reason for refusing the line, or nothing when it is acceptable. The finite check
// comes first because comparisons with NaN are false and would pass the limits below.
std::optional<std::string_view> ValidateTraversalLine(const TraversalLine& l) {
    for (float value : {l.from[0], l.from[1], l.from[2], l.to[0], l.to[1], l.to[2], l.height, l.depth}) {
        if (!std::isfinite(value)) return "a number is not finite";
    }
    if (l.kind != 1 && l.kind != 2) return "unknown kind";
    if (Way(l) > 8) return "way over 8 m";
    if (std::fabs(Rise(l)) > 5) return "rise over 5 m";
    if (l.height < -1 || l.height > 5) return "height outside -1..5 m";
    if (l.depth < 0 || l.depth > 4) return "depth outside 0..4 m";
    if (l.kind == 1 && Rise(l) <= 0.2f) return "climb with a rise of 0.2 m or less";
    if (l.kind == 2 && Way(l) <= 0.3f) return "vault with a way of 0.3 m or less";
    return std::nullopt;
}

// Only fills the pending part, so a running move plays on until the delay is over, and a second
// call before then replaces the waiting move. An invalid line changes nothing.
void BeginTraversal(TraversalRecord& r, const TraversalLine& line, float startDelay, bool itp, bool female) {
    if (ValidateTraversalLine(line)) return;
    r.waiting = true;
    r.pendingLine = line;
    r.pendingItp = itp;
    r.pendingFemale = female;
    // An end still counting down belonged to the earlier move and must not cut this one short.
    r.ending = false;
    r.startDelay = Delay(startDelay);
}

void EndTraversal(TraversalRecord& r, float endDelay) {
    if (!r.waiting && !r.active) return;
    r.ending = true;
    r.endDelay = Delay(endDelay);
}

// Advances one copy by one step: delays first, then progress, clip time and weight, and last the
// phase and body offsets that depend on them.
TraversalStep AdvanceTraversal(TraversalRecord& r, float x, float y, float z, float dt, float speed) {
    float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0;
    TraversalStep out;
    if (r.waiting) {
        r.startDelay -= step;
        if (r.startDelay <= 0) Start(r, speed);
    }
    if (r.ending) {
        r.endDelay -= step;
        // An end whose delay is over before the move has started is held back, then takes effect
        // in the very step that starts it.
        if (r.endDelay <= 0 && !r.waiting) {
            r.releasing = r.active;
            r.ending = false;
        }
    }
    // Looked up after Start, which may just have changed the clip.
    const TraversalClip& clip = TraversalClipOf(r.clip, r.female);
    float length = Length(clip);
    float fade = step / kFade;
    if (!r.active) {
        r.weight = std::max(0.0f, r.weight - fade);
    } else if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        // Without a position there is no progress to follow: the move ends at once and the weight
        // fades in later steps.
        r.active = false;
        out.released = true;
    } else {
        const TraversalLine& l = r.line;
        float w = Way(l), rise = Rise(l);
        float dx = l.to[0] - l.from[0], dy = l.to[1] - l.from[1];
        // Projection of the body onto the way, so sideways drift doesn't count: from (0, 0) to (2,
        // 0), x = 1 gives 0.5 for any y. A way too short to divide by counts as done.
        out.wayProgress = w <= 0.05f ? 1 : std::clamp(((x - l.from[0]) * dx + (y - l.from[1]) * dy) / (w * w), 0.0f, 1.0f);
        // Dividing by the signed rise makes descents work too: a rise of -0.5 from height 1 with
        // the body at 0.75 gives 0.5.
        out.riseProgress = std::fabs(rise) <= 0.05f ? 1 : std::clamp((z - l.from[2]) / rise, 0.0f, 1.0f);
        bool done = false;
        float fraction = TargetFraction(r, clip, out.wayProgress, out.riseProgress, length, step, done);
        r.age += step;
        if (done || r.age > kLongestMove) r.releasing = true;
        if (r.releasing) {
            r.releaseTime += step;
            r.clipTime = std::min(length, r.clipTime + 1.3f * step);
            if (r.clipTime >= length - 0.02f || r.releaseTime > kLongestRelease) {
                r.active = false;
                out.released = true;
            }
        } else {
            // The clip chases its target without going back, at up to 4 times speed before
            // lift-off and 2.2 times after. With a 0.02 s step past lift-off, 0.5 s moves to at
            // most 0.544 s, even if the target is 0.8 s.
            float liftPoint = InverseCurveLookup(clip.lift, kLift) * length;
            float advance = (r.clipTime < liftPoint ? 4.0f : 2.2f) * step;
            r.clipTime = std::max(r.clipTime, std::min(fraction * length, r.clipTime + advance));
        }
        if (r.active) r.weight = std::min(1.0f, r.weight + fade);
    }
    out.active = r.active;
    out.kind = r.line.kind;
    out.clip = r.clip;
    out.fast = r.line.fast;
    out.weight = r.weight;
    FillPhase(clip, length, r.clipTime, out);
    CorrectBody(r, length, z, out);
    return out;
}

TraversalStep StepTraversal(TraversalRecord& r, bool& explorationPlaying, const Engine::Handle<Engine::IScriptable>& entity,
                            uint64_t entityId, float x, float y, float z, float dt, float speed) {
    if (!Options().copy_traversal) {
        // Switching the option off in mid-move drops the whole record and zeroes the exploration
        // values once, so the copy isn't left in a climb.
        if (r.active || r.waiting || r.weight > 0) {
            Log::Info("[trv] step entity %llu: cancelled, copy_traversal is off", Id(entityId));
            r = {};
        }
        if (explorationPlaying) {
            explorationPlaying = false;
            Explore(entity, 0, 0, 0, 0);
        }
        return {};
    }
    // An ended move is still stepped until its weight has faded out; only then is the record idle.
    if (!r.active && !r.waiting && r.weight <= 0 && !explorationPlaying) return {};
    TraversalRecord before = r;
    TraversalStep step = AdvanceTraversal(r, x, y, z, dt, speed);
    LogCounts& counts = Counts();
    bool changed = before.waiting != r.waiting || before.active != r.active || before.releasing != r.releasing;
    if (changed && counts.steps < kStepLines) {
        ++counts.steps;
        Log::Info("[trv] step entity %llu: waiting %d -> %d, active %d -> %d, ending %d -> %d, released %d, clip time "
                  "%.2f s, age %.2f s, way %.2f, rise %.2f, body %.2f %.2f %.2f",
                  Id(entityId), before.waiting, r.waiting, before.active, r.active, before.releasing, r.releasing,
                  step.released, step.clipTime, r.age, step.wayProgress, step.riseProgress, x, y, z);
    }
    if (step.active) {
        if ((!before.active || !explorationPlaying) && counts.moves < kMoveLines) {
            ++counts.moves;
            const TraversalLine& l = r.line;
            Log::Info("[traversal] entity %llu: %s, clips %s%s, rise %.2f m, way %.2f m, depth %.2f m, speed %.2f m/s",
                      Id(entityId), l.kind == 1 ? "climb" : "vault", r.itp ? "ITP " : "",
                      TraversalClipOf(r.clip, r.female).name, Rise(l), Way(l), l.depth, speed);
        }
        // Remembers that values were sent, so the branch below clears them exactly once after the
        // move.
        explorationPlaying = true;
        Explore(entity, r.line.kind == 1 ? 3 : 4, step.phase, step.fast ? 2 : 0, step.phaseTime);
    } else if (explorationPlaying) {
        explorationPlaying = false;
        Explore(entity, 0, 0, 0, 0);
    }
    return step;
}

// Takes "TRV|id|move", where a move of "0" ends the player's traversal and anything else is read
// as a new one. Malformed lines and unknown players are dropped without a change.
void HandleTraversalLine(NetworkGameSystem& system, std::string_view text) {
    if (!Options().copy_traversal || !text.starts_with(kPrefix)) return;
    std::string_view rest = text.substr(kPrefix.size());
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos || bar + 1 == rest.size()) return;
    uint64_t id = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + bar, id);
    if (error != std::errc() || end != rest.data() + bar) return;
    RemotePlayers& players = SyncOf(system).players;
    auto found = players.find(id);
    if (found == players.end()) return;
    RemotePlayerRecord& record = found->second;
    // Render delay less the history's arrival delay: 0.25 s and 0.05 s make the move wait 0.2 s. A
    // negative difference becomes 0.
    float delay = Delay(static_cast<float>(record.delay - record.history.arrival.delay));
    std::string_view move = rest.substr(bar + 1);
    if (move == "0") {
        EndTraversal(record.traversal, delay);
        return;
    }
    TraversalLine line;
    if (!ParseTraversalLine(move, line)) return;
    // The layer's kind is read now and kept with the move, so a later change of the copy's kind
    // doesn't switch clips midway.
    int32_t kind = record.layer.templateKind;
    bool itp = Options().anim_layer && IsItpKind(kind) && GetOption("copy_traversal_itp", 1) > 0.5;
    BeginTraversal(record.traversal, line, delay, itp, IsFemaleKind(kind));
}

}  // namespace Vantorel
