/*
 * Lets a seated passenger use the outside camera by answering the engine's own check through a
 * detour. UpdatePassengerCamera installs the detour and publishes the option,
 * SetPassengerCameraSeated publishes the seat, and the detour combines both on the camera thread.
 * The fields used by both threads are atomic; the plain ones belong to the update and reset.
 */
#include "plugin/sync/vehicles/passenger_camera.h"

#include <atomic>

#include "platform/engine/code_stub.h"
#include "platform/engine/vehicle_camera.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/vehicles/effects.h"

namespace Vantorel {
namespace {

constexpr size_t kBranchLength = 13;

// Shared with the engine's camera thread, which runs the detour.
struct PassengerCamera {
    bool triedOnce = false;
    bool hookAttached = false;
    bool loggedUse = false;
    // Non-zero means a detour is attached here, and ResetPassengerCamera needs the address to take
    // it off.
    uintptr_t check = 0;  // while the detour is on it
    std::atomic<bool> active{false};
    std::atomic<bool> seated{false};
    std::atomic<bool> used{false};
    std::atomic<void*> displaced{nullptr};
};

PassengerCamera& Camera() {
    static PassengerCamera camera;
    return camera;
}

bool PassengerCameraDetour(const void* camera) {
    PassengerCamera& state = Camera();
    // Pairs with the release store in InstallHook, so the camera thread sees a complete pointer or
    // null.
    auto check = reinterpret_cast<Engine::OutsideCameraCheckFn>(state.displaced.load(std::memory_order_acquire));
    // The engine's own yes passes through without setting `used`, so the log line below speaks of
    // cameras the detour itself allowed.
    if (check && check(camera)) return true;
    if (!state.active.load(std::memory_order_relaxed) || !state.seated.load(std::memory_order_relaxed)) return false;
    state.used.store(true, std::memory_order_relaxed);
    return true;
}

// Whether the camera decision reaches the check from where this build has that call.
bool DecisionCallsCheck(uintptr_t decision, uintptr_t check) {
    const auto* place = reinterpret_cast<const uint8_t*>(decision + Engine::kCameraDecisionCallOffset);
    return IsReadableMemory(place, kBranchLength) && Engine::BranchTargetAt(place) == check;
}

bool InstallHook(PassengerCamera& state) {
    uintptr_t check = ResolveCheckedAddress(Engine::kOutsideCameraCheckAddressId);
    uintptr_t decision = ResolveCheckedAddress(Engine::kCameraDecisionAddressId);
    if (check == 0 || decision == 0) {
        Log::Warning("[passengercam] hook not installed: the functions do not match this game build");
        return false;
    }
    // Matching bytes alone are not enough: if the decision does not branch to this check, a detour
    // on it would not steer the camera.
    if (!DecisionCallsCheck(decision, check)) {
        Log::Warning("[passengercam] hook not installed: the camera decision does not call the check where expected");
        return false;
    }
    void* displaced = nullptr;
    bool attached = AttachDetour(reinterpret_cast<void*>(check), reinterpret_cast<void*>(&PassengerCameraDetour),
                                 &displaced) &&
                    displaced;
    if (attached) {
        state.displaced.store(displaced, std::memory_order_release);
        state.check = check;
    }
    Log::Info("[passengercam] hook %s", attached ? "attached" : "FAILED to attach");
    return attached;
}

}  // namespace

void UpdatePassengerCamera() {
    PassengerCamera& state = Camera();
    bool on = GetOption("passenger_cam", 1) > 0.5;
    if (on && !state.triedOnce) {
        // Set before the attempt, so a failed install is neither repeated nor logged again every
        // frame.
        state.triedOnce = true;
        state.hookAttached = InstallHook(state);
    }
    // Needs the hook as well as the option, so the detour stays passive when the install failed.
    state.active.store(on && state.hookAttached, std::memory_order_relaxed);
    // The exchange also clears the flag, so each update learns about the camera frames since the
    // last one.
    if (!state.used.exchange(false, std::memory_order_relaxed) || state.loggedUse) return;
    state.loggedUse = true;
    Log::Info("[passengercam] the outside camera is allowed for the passenger seat");
}

void SetPassengerCameraSeated(bool seated) { Camera().seated.store(seated, std::memory_order_relaxed); }

bool PassengerCameraSeated() { return Camera().seated.load(std::memory_order_relaxed); }

void ResetPassengerCamera() {
    PassengerCamera& state = Camera();
    // Comes first, while the displaced function is still known to the detour; the fields are
    // cleared afterwards.
    if (state.check) DetachDetour(reinterpret_cast<void*>(state.check));
    state.check = 0;
    state.triedOnce = state.hookAttached = state.loggedUse = false;
    state.active = state.seated = state.used = false;
    state.displaced = nullptr;
}

}  // namespace Vantorel
