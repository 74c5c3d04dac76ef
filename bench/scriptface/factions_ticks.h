#pragma once
// The factions' ticks for the script face's benchmark: the bundle's scripts in a logged-in session
// whose player plays a character chosen by the server and stands at the origin, looking north.
// With `faction` the server also put the player on duty with the police, listed 40 spots and 8
// zones of four factions around him (none of the spots within reach, the own zone around him),
// sent 20 dispatch calls, cuffed him, made him wanted at level 2 and gave him the street cleaner's
// job with 30 bags, one of them at his feet; the world, vital, restraint and civil ticks then run
// on the plug-in's frames. Halfway through, untimed, the game raises the heat by one, a hit leaves
// the player at 1 health and a computer comes under the crosshair, so that each tick has
// something to answer. Without `faction` the character plays alone. A session for
// ScriptFace::MeasureSession.
#include <memory>
#include <string>

#include "platform/engine/game_world.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "tests/scriptface/bench_scripts.h"

namespace FactionsBench {

inline constexpr int kSpots = 40;
inline constexpr int kZones = 8;
inline constexpr int kCalls = 20;
inline constexpr int kBags = 30;

class TicksSession {
public:
    // Comes up to the first measured frame: the texts received and a second played, so that
    // every tick has started.
    explicit TicksSession(bool faction);
    ~TicksSession();
    TicksSession(const TicksSession&) = delete;
    TicksSession& operator=(const TicksSession&) = delete;

    // One frame as the plug-in plays it; false when a call did not run.
    bool Frame(int index);
    static bool IsSyncFrame(int index);
    // Untimed after each frame: the game's changes halfway through.
    void BetweenFrames();
    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }
    // With the faction: the pins, the cuffs, the heat put back, the player kept immortal and his
    // fall reported, the computer's hint, the bag's hint and the tracker counting down; without,
    // the character played and nothing of a faction happened. Says on standard error what it
    // missed.
    bool DidWork();

private:
    bool PlayFrame();
    std::string TrackerInfo();

    bool faction_;
    bool ready_ = false;
    int frames_ = 0;
    std::string startInfo_;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Engine::Handle<Engine::IScriptable> network_;
    Engine::Handle<Engine::PlayerPuppet> player_;
};

}  // namespace FactionsBench
