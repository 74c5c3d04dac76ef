#pragma once
// The server inventory's tick for the script face's benchmark: the bundle's scripts in a session
// whose issued list of 100 stacks (97 general items, each its own record, and three of
// ammunition) is in the game. A frame is one tick. With `drifting` the player loses a round of
// each ammunition and picks up an item the server did not issue before each tick, so that every
// tick reports three stacks and takes an item away; otherwise the tick finds nothing to do. A
// session for ScriptFace::MeasureSession.
#include <memory>

#include "platform/engine/game_world.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "tests/scriptface/bench_scripts.h"

namespace InventoryTickBench {

inline constexpr int kStacks = 100;

class TickSession {
public:
    explicit TickSession(bool drifting);
    ~TickSession();
    TickSession(const TickSession&) = delete;
    TickSession& operator=(const TickSession&) = delete;

    // One tick; false when the call did not run.
    bool Frame(int index);
    // Every frame is a tick.
    static bool IsSyncFrame(int) { return true; }
    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }
    // The list went in, every tick reported what was spent and the picked-up items went. Says on
    // standard error what it missed.
    bool DidWork();

private:
    bool drifting_;
    int frames_ = 0;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Engine::Handle<Engine::IScriptable> network_;
    Engine::Handle<Engine::IScriptable> inventory_;
    Engine::Handle<Engine::PlayerPuppet> player_;
};

}  // namespace InventoryTickBench
