#pragma once
// The game from its main menu into the world (--main-menu): the engagement screen, then the
// single-player menu with the saves, pre-game (platform/engine/main_menu.h). The game stays there
// until a load is asked for, by a script or by the plug-in's queued one (the host hands each
// request to LoadRequested); the frame after, the menu and the engagement screen close and the
// game's first loading screen shows its progress for 30 frames
// (platform/engine/loading_screens.h), then it closes and the world comes in. Game thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/loading_screens.h"

namespace GameHost {

class MainMenuFlow {
public:
    // `enterWorld` spawns the player and attaches the world.
    MainMenuFlow(std::vector<std::string> saves, std::function<void()> enterWorld)
        : saves_(std::move(saves)), enterWorld_(std::move(enterWorld)) {}

    void Open();
    void LoadRequested() { loadAsked_ = true; }
    // After each frame.
    void AfterFrame();
    bool InWorld() const { return inWorld_; }

private:
    std::vector<std::string> saves_;
    std::function<void()> enterWorld_;
    bool loadAsked_ = false;
    std::optional<uint32_t> loadingFrames_;
    Engine::Handle<Engine::IScriptable> engagement_;
    Engine::LoadingScreen loading_;
    bool inWorld_ = false;
};

}  // namespace GameHost
