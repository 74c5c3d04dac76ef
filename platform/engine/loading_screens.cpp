/*
 * Builds the widget trees of the engagement and loading screens, puts script controllers over them
 * and drives those by raising named methods. A tree is complete before its controllers'
 * "OnInitialize" runs, so script code finds its widgets in place. Nothing is remembered here
 * between calls: the caller keeps the LoadingScreen, passes it to each progress update and ends
 * with the close, which empties it.
 */
#include "platform/engine/loading_screens.h"

#include "platform/engine/game_methods.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/script_arguments.h"

namespace Engine {
namespace {

// A null parent makes the canvas the root of a new tree. The cast is unchecked and relies on
// "inkCanvas" being a compound class.
Handle<InkCompoundWidget> Canvas(const char* name, InkCompoundWidget* parent) {
    return Handle<InkCompoundWidget>(static_cast<InkCompoundWidget*>(MakeInkWidget("inkCanvas", name, parent).Get()));
}

void AddText(const char* name, const char* text, InkCompoundWidget* parent) {
    Handle<InkWidget> made = MakeInkWidget("inkText", name, parent);
    static_cast<InkText*>(made.Get())->text = text;
}

Handle<InkCompoundWidget> LoadingTree(bool first) {
    Handle<InkCompoundWidget> root = Canvas("Root", nullptr);
    MakeInkWidget("inkVideo", "loading_video", root.Get());
    Handle<InkCompoundWidget> parts = Canvas("LoadingPartsContainer", root.Get());
    AddText("tip", "Tip", parts.Get());
    MakeInkWidget("inkVideo", "tip_video", parts.Get());
    // The temporary handle from Canvas lives until the end of the statement, so the raw parent
    // pointer stays valid while the text is added.
    if (first) AddText("credits", "CD PROJEKT RED", Canvas("creditsContainer", root.Get()).Get());
    MakeInkWidget("inkImage", "glower", root.Get());
    return root;
}

}  // namespace

Handle<IScriptable> OpenEngagementScreen() {
    Handle<InkCompoundWidget> root = Canvas("Root", nullptr);
    MakeInkWidget("inkVideo", "engagement_video", root.Get());
    AddText("credits", "CD PROJEKT RED", Canvas("creditsContainer", root.Get()).Get());
    AddText("press_key_prompt", "Press any key", root.Get());
    Handle<IScriptable> screen = MakeInkController("EngagementScreenGameController", root);
    RaiseMethodByName(screen.Get(), "OnInitialize");
    return screen;
}

LoadingScreen OpenLoadingScreen(bool first) {
    LoadingScreen opened;
    opened.root = LoadingTree(first);
    opened.screen = MakeInkController(first ? "InitialLoadingScreenLogicController" : "LoadingScreenLogicController", opened.root);
    // The bar's canvas joins the tree before either "OnInitialize" is raised, so the screen's own
    // initialisation already has it below its root.
    opened.progressBar = MakeInkController("LoadingScreenProgressBarController", Canvas("progress_bar", opened.root.Get()));
    RaiseMethodByName(opened.screen.Get(), "OnInitialize");
    RaiseMethodByName(opened.progressBar.Get(), "OnInitialize");
    return opened;
}

void ShowLoadingProgress(const LoadingScreen& screen, float progress) {
    ScriptArgument argument = Arg(progress);
    RaiseMethodByName(screen.screen.Get(), "SetLoadProgress", {&argument, 1});
    RaiseMethodByName(screen.progressBar.Get(), "SetProgress", {&argument, 1});
    // LoadingScreen does not record whether it is the first, so the controller's class tells. The
    // null test comes before GetType because a screen without a script class has no object to ask.
    bool first = screen.screen && screen.screen->GetType()->IsA(TypeSystem::Get().GetClass("InitialLoadingScreenLogicController"));
    // No flag remembers this event: progress 0.99 raises nothing, while each call with 1 or more
    // raises it again.
    if (first && progress >= 1) RaiseMethodByName(screen.screen.Get(), "OnAnimReadyForLoadingSkipEvent");
}

void CloseLoadingScreen(LoadingScreen& screen) {
    RaiseMethodByName(screen.progressBar.Get(), "OnUninitialize");
    RaiseMethodByName(screen.screen.Get(), "OnUninitialize");
    // The handles are dropped only after both methods have run, so the controllers and their tree
    // outlive their own "OnUninitialize".
    screen = {};
}

}  // namespace Engine
