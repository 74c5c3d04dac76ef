#pragma once
// The world map for the script face's benchmark: the bundle's scripts in a session that received
// 500 places' pins (304 places and 4 circle zones of 500 m, each with its pin and 48 border pins),
// with the world map open and a controller made for every pin. A frame is the map's update of
// every controller ("OnUpdate", wrapped by the scripts with the routing and filter step and the
// pin style). With `active` false the plug-in's switch is off when the map opens, so the same
// frames run the game's bodies alone. A session for ScriptFace::MeasureSession.
#include <memory>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "tests/scriptface/bench_scripts.h"

namespace WorldMapBench {

inline constexpr int kPins = 500;

class MapSession {
public:
    explicit MapSession(bool active);
    ~MapSession();
    MapSession(const MapSession&) = delete;
    MapSession& operator=(const MapSession&) = delete;

    // One frame of the open map: every controller updated; false when a call did not run.
    bool Frame(int index);
    static bool IsSyncFrame(int index);
    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }
    // Every pin got a controller and each was updated every frame; with the switch on, the pin
    // style tinted and shrank the border pins. Says on standard error what it missed.
    bool DidWork();

private:
    bool active_;
    int frames_ = 0;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Engine::Handle<Engine::IScriptable> network_;
    Engine::Handle<Engine::IScriptable> map_;
    Engine::Handle<Engine::PlayerPuppet> player_;
    std::vector<Engine::Handle<Engine::IScriptable>> controllers_;
};

}  // namespace WorldMapBench
