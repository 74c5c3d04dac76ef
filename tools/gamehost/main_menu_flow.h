#pragma once
// The game from its main menu into the world (--main-menu): the engagement screen, then the
// single-player menu with the saves, pre-game (platform/engine/main_menu.h). The game stays there
// until a load is asked for, by a script or by the plug-in's queued one (the host hands each
// request to LoadRequested); the frame after, the menu closes and the loading screens show for
// 30 frames, then the world comes in. Game thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    bool inWorld_ = false;
};

// Where the game's screens of the flow open; for now they say what they would show.
void OpenEngagementScreen();
void OpenLoadingScreens();

}  // namespace GameHost
