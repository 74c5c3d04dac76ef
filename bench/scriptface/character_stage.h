#pragma once
// The character stage for the script face's benchmark: the bundle's scripts in a session whose
// player waits behind the ink character screen, on the stage's last vista of an empty world, with
// the preview on: the figure of the shown character (a stored look) 5 m ahead, dressed on the
// plug-in's timer, and the camera pulled out to it and set again every frame. Browsing, the player
// also turns the figure with a drag every 3 frames and picks the other character every 2 s, which
// rebuilds and dresses the figure anew. A session for ScriptFace::MeasureSession.
#include <memory>

#include "platform/engine/game_world.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "tests/scriptface/bench_scripts.h"

namespace CharacterStage {

class StageSession {
public:
    // Comes up to the first frame of the preview: the player spawned, the screen open, the list
    // of two characters received and the stage searched.
    explicit StageSession(bool browsing);
    ~StageSession();
    StageSession(const StageSession&) = delete;
    StageSession& operator=(const StageSession&) = delete;

    // Frame `index`: the player's drag and pick when due, then the engine's frame and the
    // plug-in's calls; false when a call did not run.
    bool Frame(int index);
    static bool IsSyncFrame(int index);
    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }
    // The preview stayed on with the camera pulled out, and the figure was dressed (again after
    // each pick); says on standard error what it missed.
    bool DidWork();

private:
    bool OnWeb(const char* event, const char* payload);
    bool PreviewOn();

    bool browsing_;
    bool ready_ = false;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Engine::Handle<Engine::IScriptable> network_;
    Engine::Handle<Engine::IScriptable> characters_;
    Engine::Handle<Engine::PlayerPuppet> player_;
    int picks_ = 0;
};

}  // namespace CharacterStage
