#pragma once
// Traversal: climbs and vaults replayed on remote copies and on the local double. A move is a
// "TRV|" line of ten numbers; the step machine maps the body's real progress along the move onto
// a clip of a fixed table and feeds the engine's exploration feature with it, and for the
// third-person vault clips corrects the body along the move. Game thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/handle.h"
#include "plugin/core/base/sample_curve.h"

namespace Vantorel {

class NetworkGameSystem;

struct TraversalLine {
    int32_t kind = 0;  // 1 climb, 2 vault
    float from[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
    float height = 0;  // m, of the obstacle
    float depth = 0;   // m, along the move
    bool fast = false;
};

struct TraversalRecord {
    bool active = false;
    TraversalLine line;
    int32_t clip = 0;
    float clipTime = 0;
    float age = 0;  // s since the move started
    bool releasing = false;
    float releaseTime = 0;
    float weight = 0;  // of the body correction
    bool riseLatched = false;
    float latchWay = 0;
    bool waiting = false;
    float startDelay = 0;
    TraversalLine pendingLine;
    bool ending = false;
    float endDelay = 0;
    bool itp = false, female = false;
    bool pendingItp = false, pendingFemale = false;
};

// One step's result for the caller.
struct TraversalStep {
    bool active = false;
    bool released = false;  // the move ended in this step
    int32_t kind = 0;
    int32_t clip = 0;
    int32_t phase = 0;  // 0, 1 or 2
    float phaseTime = 0;
    float clipTime = 0;
    float weight = 0;
    bool fast = false;
    float wayProgress = 0, riseProgress = 0;
    float offsetX = 0, offsetY = 0, offsetZ = 0;  // m, added to the move target
};

// A row of the clip table: three phase lengths (s) and two curves over the clip.
struct TraversalClip {
    const char* name;
    float phases[3];
    Curve16 way;   // share of the way covered
    Curve16 lift;  // climbs: share of the rise; vaults: the jump's height profile
};
inline constexpr int32_t kTraversalClips = 19;
const TraversalClip& TraversalClipOf(int32_t index, bool female);

// Reads the ten "|"-separated numbers (a leading "+" each allowed, text after the tenth ignored)
// independently of the locale; false when they do not read.
bool ReadTraversalLine(std::string_view text, TraversalLine& line);
// Reads and validates them.
bool ParseTraversalLine(std::string_view text, TraversalLine& line);
// The first reason why the line is refused, or none.
std::optional<std::string_view> ValidateTraversalLine(const TraversalLine& line);

void BeginTraversal(TraversalRecord& record, const TraversalLine& line, float startDelay, bool itp, bool female);
void EndTraversal(TraversalRecord& record, float endDelay);

// The pure step machine: one step of dt with the body at (x, y, z) moving at speed (negative:
// unknown).
TraversalStep AdvanceTraversal(TraversalRecord& record, float x, float y, float z, float dt, float speed);

// One frame for a driven puppet: the step, its log lines and the exploration feature.
TraversalStep StepTraversal(TraversalRecord& record, bool& explorationPlaying,
                            const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId, float x, float y,
                            float z, float dt, float speed);

// One whole "TRV|" sync line (game thread, from the dispatch).
void HandleTraversalLine(NetworkGameSystem& system, std::string_view line);

}  // namespace Vantorel
