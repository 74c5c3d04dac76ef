#pragma once
// The scripts' third-person camera as the stand-in game plays it (--double): a double of the local
// player, spawned from the layer record (the ITP record when the plug-in says so) beside him, is
// driven through the plug-in's DriveDouble every frame with the player's position, yaw, speed,
// style and action, and released through ReleaseDouble at the end: only when no loaded script
// defines the third-person camera ("Vantorel.Camera.VantorelThirdPersonSystem"), which then plays
// its own double. Game thread.
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"

namespace GameHost {

// Whether a loaded script defines the third-person camera.
bool ScriptsHaveTheirCamera();

class DoubleCamera {
public:
    // After each frame: the double is spawned when missing, then driven.
    void AfterFrame();
    // The camera goes back to first person: the double is released and removed.
    void End();

private:
    Engine::Handle<Engine::Entity> double_;
    Engine::Vector4 last_{0, 0, 0, 0};
    bool haveLast_ = false;
    int64_t lastNs_ = 0;
};

}  // namespace GameHost
