/*
 * Opens the pre-game screens, then moves toward the world one stage per frame, with loadAsked_,
 * loadingFrames_ and inWorld_ as its state. AfterFrame tests the latest stage first, so one call
 * does the work of one stage.
 */
#include "tools/gamehost/main_menu_flow.h"

#include "platform/engine/main_menu.h"
#include "tools/gamehost/loader_log.h"

namespace GameHost {
namespace {

constexpr uint32_t kLoadingFrames = 30;

std::string Listed(const std::vector<std::string>& saves) {
    std::string text;
    for (const std::string& save : saves) text += (text.empty() ? "" : ", ") + save;
    return text.empty() ? "no saves" : text;
}

}  // namespace

void MainMenuFlow::Open() {
    engagement_ = Engine::OpenEngagementScreen();
    Report("game", "engagement screen");
    Report("game", "main menu: %s", Listed(saves_).c_str());
    Engine::OpenSingleplayerMenu(saves_);
}

void MainMenuFlow::AfterFrame() {
    if (inWorld_) return;
    if (loadingFrames_) {
        // The count goes up before the division, so the values shown run from 1/30 to 1 and the
        // screen closes on full progress.
        Engine::ShowLoadingProgress(loading_, static_cast<float>(++*loadingFrames_) / kLoadingFrames);
        if (*loadingFrames_ < kLoadingFrames) return;
        Engine::CloseLoadingScreen(loading_);
        // Set before the callback, so InWorld() is already true while the world is entered.
        inWorld_ = true;
        enterWorld_();
        Report("game", "loaded: the player spawned");
        return;
    }
    if (!loadAsked_) return;
    // The menu goes only now: the request may have come from within its own handler.
    Engine::CloseSingleplayerMenu();
    engagement_ = {};
    loading_ = Engine::OpenLoadingScreen(true);
    Report("game", "loading screens for %u frames", kLoadingFrames);
    loadingFrames_ = 0;
}

}  // namespace GameHost
