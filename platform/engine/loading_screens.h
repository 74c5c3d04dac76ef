#pragma once
// The game's loading screens and the screen that waits for a key at the menu, as widget trees
// with the game's names over the scripts' controllers (script_api/screens.reds), each method
// raised by name so that the scripts' wrappers run:
// - the engagement screen ("EngagementScreenGameController"): a video "engagement_video", the
//   "creditsContainer" and the key-press prompt "press_key_prompt";
// - a loading screen ("InitialLoadingScreenLogicController" for the game's first,
//   "LoadingScreenLogicController" after): a video "loading_video", the "LoadingPartsContainer"
//   with its tips, the "creditsContainer" (the first only) and the "glower", with a progress bar
//   ("LoadingScreenProgressBarController") over the canvas "progress_bar" inside it.
// Opening raises "OnInitialize" (the screen's, then its bar's), progress raises the screen's
// "SetLoadProgress" and the bar's "SetProgress" (and, on the first screen at 1, its
// "OnAnimReadyForLoadingSkipEvent"), closing the bar's and the screen's "OnUninitialize".
// A screen whose class no script defines is null. Game thread.
#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"

namespace Engine {

struct LoadingScreen {
    Handle<IScriptable> screen;
    Handle<IScriptable> progressBar;
    Handle<InkCompoundWidget> root;
};

Handle<IScriptable> OpenEngagementScreen();
LoadingScreen OpenLoadingScreen(bool first);
// `progress` from 0 to 1.
void ShowLoadingProgress(const LoadingScreen& screen, float progress);
void CloseLoadingScreen(LoadingScreen& screen);

}  // namespace Engine
