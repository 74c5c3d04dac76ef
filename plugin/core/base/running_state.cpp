#include "plugin/core/base/running_state.h"

#include <algorithm>

#include "platform/engine/game_instance.h"
#include "platform/win/clock.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

// The session of the current game: only while the engine, its framework, the current game
// instance and that instance's network game system all exist.
NetworkGameSystem* CurrentSession() {
    if (!Engine::CurrentGameInstance()) return nullptr;
    return GetNetworkGameSystemInstance();
}

}  // namespace

float FrameTimer::Next(int64_t nowNs) {
    if (!previousNs_) previousNs_ = nowNs;
    float dt = static_cast<float>(static_cast<double>(nowNs - *previousNs_) / 1e9);
    previousNs_ = nowNs;
    return dt;
}

float ClampFrameTime(float dt) { return std::clamp(dt, 0.0f, 0.25f); }

void AdvanceFrame(FrameTimer& timer, int64_t nowNs, const std::function<void(float)>& tick) {
    float dt = timer.Next(nowNs);
    if (tick) tick(ClampFrameTime(dt));
}

bool OnRunningEnter(Loader::GameApplication*) {
    RecordGameThread();
    OpenGameThreadQueue();
    return true;
}

bool OnRunningUpdate(Loader::GameApplication*) {
    static FrameTimer timer;  // touched only by this callback, on the game thread
    RecordGameThread();
    NetworkGameSystem* session = CurrentSession();
    std::function<void(float)> tick;
    if (session) tick = [session](float dt) { session->GameTick(dt); };
    AdvanceFrame(timer, Win::SteadyClockNs(), tick);
    return false;
}

bool OnRunningExit(Loader::GameApplication*) {
    if (NetworkGameSystem* session = CurrentSession()) session->GameStop();
    return true;
}

const Loader::GameState& RunningStateCallbacks() {
    static const Loader::GameState callbacks{&OnRunningEnter, &OnRunningUpdate, &OnRunningExit};
    return callbacks;
}

}  // namespace Vantorel
