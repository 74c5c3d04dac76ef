#pragma once
// What the copy drive's diagnostic pieces share: the local player as the diagnostics target
// (exchanged atomically, read by the detours on engine threads without a lock), the feature
// records that the "apply feature" detour gathers for the game thread, and the locomotion
// diagnostics table that the probe's B rows and the player's P and F rows go to.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/type.h"

namespace Engine {
class Class;
}

namespace Vantorel {

class DiagnosticTable;

struct LocoDiagTarget {
    std::atomic<const void*> animationController{nullptr};
    std::atomic<uint64_t> entityId{0};
    std::atomic<bool> active{false};
};
LocoDiagTarget& LocoDiagnostics();

// Whether the "apply feature" detour is attached (AttachLocomotionDiagHooks). Game thread.
bool LocomotionDiagHooksAttached();

// Milliseconds of the performance counter.
double PerfMilliseconds();

// One recorded "apply feature" on the target's animation controller.
struct FeatureRecord {
    static constexpr int kBodyBytes = 192;    // of the feature from kBodyOffset on
    static constexpr int kSecondBytes = 128;  // of the object the feature references
    static constexpr uint32_t kBodyOffset = 64;
    double ms = 0;
    uint64_t name = 0;
    const Engine::Class* type = nullptr;
    int32_t bodyLength = 0, secondLength = 0;
    uint8_t body[kBodyBytes] = {};
    uint8_t second[kSecondBytes] = {};
};
// Takes the pending records (game thread).
std::vector<FeatureRecord> TakeFeatureRecords();

// "name=value " of one property whose value lies wholly inside `buffer`, which holds the object's
// bytes from `baseOffset` on; empty for a property that is not a simple value of 1 to 8 bytes.
std::string FormatFeatureField(const Engine::Property& property, const uint8_t* buffer, uint32_t baseOffset,
                               uint32_t bufferLength);

// The locomotion diagnostics table, opened with its comment lines on first use; null when it
// cannot be opened. Game thread.
DiagnosticTable* LocoDiagTable();
void CloseLocoDiagTable();

}  // namespace Vantorel
