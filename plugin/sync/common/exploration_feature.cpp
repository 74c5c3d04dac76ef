/*
 * Fills an animation feature with values and hands it to the network game system, which applies it
 * to an entity by script call. ApplyExplorationFeature derives the values from a jump flag and a
 * state, ApplyExplorationValues takes them ready made, and both end in Apply. The two functions at
 * the end are pure arithmetic on clip times and curves.
 */
#include "plugin/sync/common/exploration_feature.h"

#include <cmath>
#include <cstring>

#include "platform/engine/class_type.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/script_arguments.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

// Where the supported game build keeps the feature's members.
constexpr size_t kTypeOffset = 64;
constexpr size_t kStateOffset = 68;
constexpr size_t kThirdOffset = 72;
constexpr size_t kFlagOffset = 76;
constexpr size_t kPhaseOffset = 80;
// The phase starts at 80 and is a 4-byte float, so the object must have at least 84 bytes.
constexpr size_t kFeatureSize = 84;  // the last member's end
constexpr float kLoopPhase = 0.46f;   // s

// A new exploration feature; empty when the class is missing or smaller than the members it
// must hold, so that a changed game never gets written past its object.
Engine::Handle<Engine::IScriptable> NewExplorationFeature() {
    static std::atomic<Engine::Class*> type{nullptr};
    Engine::Class* featureType = LookUpClassOnce(type, "animAnimFeature_NPCExploration");
    if (!featureType || featureType->Size() < kFeatureSize) return {};
    return Engine::Handle<Engine::IScriptable>(featureType->CreateInstance());
}

// Writes exactly sizeof(T) bytes, so the argument's type must match the member's: the flag is
// passed as uint8_t{0} because a plain 0 would write four bytes.
template <class T>
void Put(Engine::IScriptable* feature, size_t offset, T value) {
    std::memcpy(reinterpret_cast<uint8_t*>(feature) + offset, &value, sizeof value);
}

void Apply(const Engine::Handle<Engine::IScriptable>& entity, int32_t type, int32_t state, int32_t third, float phase) {
    Engine::Handle<Engine::IScriptable> feature = NewExplorationFeature();
    if (!feature) return;
    Put(feature.Get(), kTypeOffset, type);
    Put(feature.Get(), kStateOffset, state);
    Put(feature.Get(), kThirdOffset, third);
    Put(feature.Get(), kFlagOffset, uint8_t{0});
    Put(feature.Get(), kPhaseOffset, phase);
    NetworkGameSystem* system = GetNetworkGameSystemInstance();
    if (!system) return;
    Engine::Handle<Engine::IScriptable> copy = entity;
    Engine::CName name = Engine::NamePool::Add("exploration");
    CallScriptMethodWith(system, "ApplyRemoteFeature", nullptr, copy, name, feature);
}

}  // namespace

void ApplyExplorationFeature(float phaseTime, const Engine::Handle<Engine::IScriptable>& entity, int32_t jumping,
                             int32_t state) {
    int32_t type = jumping != 0 ? static_cast<int32_t>(GetOption("copydrive_jump_type", 5)) : 0;
    // Only state 1 loops: a phase time of 1.0 s becomes 1.0 - 2 * 0.46 = 0.08 s. Other states pass
    // the time on unchanged.
    float phase = state == 1 ? std::fmod(phaseTime, kLoopPhase) : phaseTime;
    Apply(entity, type, state, 0, phase);
}

void ApplyExplorationValues(const Engine::Handle<Engine::IScriptable>& entity, int32_t type, int32_t state,
                            int32_t third, float phase) {
    Apply(entity, type, state, third, phase);
}

float ClipCycleTime(std::span<const ClipTimes> first, std::span<const ClipTimes> second, const ClipClock& clock,
                    int32_t kind, int32_t index) {
    std::span<const ClipTimes> table = kind == 1 ? first : second;
    // Kind 1 reads the first table and kind 2 the second, both at `index`; kind 3 takes entry 8 of
    // the second and ignores `index`. Another kind, or an entry outside the table, gives the
    // clock's fallback.
    int32_t entry = kind == 3 ? 8 : index;
    if (kind < 1 || kind > 3 || entry < 0 || static_cast<size_t>(entry) >= table.size()) return clock.fallback;
    const ClipTimes& clip = table[static_cast<size_t>(entry)];
    // A cycle below 1 counts as 1, which also rules out division by zero. With offset 0.5, time 4
    // and cycle 2 there are 2.25 cycles, so a clip of length 1.8 answers 0.25 * 1.8 = 0.45.
    float cycles = (clip.offset + clock.time) / std::max(clip.cycle, 1.0f);
    float share = cycles - std::floor(cycles);
    return share * clip.length;
}

// Finds where on a rising curve of 17 evenly spaced samples the value x is reached, as a share
// from 0 to 1. If v[i] is i, x = 4.5 stops at i = 4 with f = 0.5 and gives 4.5 / 16 = 0.28125.
// Values up to v[0] give 0, and values from v[16] on give 1.
float InverseCurveLookup(std::span<const float, 17> v, float x) {
    for (size_t i = 0; i < 16; ++i) {
        // The negated comparison also skips NaN, which ends at 1. Two equal samples cannot cause a
        // division by zero, because x below v[i + 1] is then below v[i] too and f is 0.
        if (!(x < v[i + 1])) continue;
        float f = x <= v[i] ? 0 : (x - v[i]) / (v[i + 1] - v[i]);
        return (static_cast<float>(i) + f) / 16;
    }
    return 1;
}

}  // namespace Vantorel
