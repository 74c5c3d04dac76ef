#pragma once
// The Codeware UI library's popups as the game shows them. A script popup ("InGamePopup", an
// "inkCustomController") builds into its container, a canvas filling the 3840x2160 screen. The
// scripts queue it to the UI system ("UISystem.QueueEvent" with a "ShowCustomPopupEvent"); at
// the next frame's start (BeginFrame) it attaches on top of the others when the custom-popup
// manager is initialised ("CustomPopupManager.IsInitialized"), else the UI system drops it.
// The engine raises by name on the popup: "OnAttach" when it attaches, "OnDetach" when it
// closes ("Close"), and "OnActionRelease" (inkPointerEvent) for a UI action released while it
// is on top (ink_callbacks.h); untaken, its close action ("GetCloseAction", "cancel" unless the
// popup says otherwise) and "back" close it. The UI system keeps the game contexts that the
// scripts push and pop ("PushGameContext", "PopGameContext"). A game instance that ends drops
// every popup and forgets the contexts. Game thread.
#include <span>
#include <string>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"

namespace Engine {

class GameInstance;
class TypeSystem;

class InkPopup final : public InkController {
public:
    Class* GetNativeType() override;
    // The container, made at the first call.
    InkCompoundWidget& Container();
    bool attached = false;
};

// Engine side: part of each frame's start; the end of a game instance.
void AttachQueuedPopups();
void DropPopups();

struct GameContextChange {
    bool pushed = false;  // else popped
    int32_t context = 0;  // "UIGameContext"
};

// Host side.
void SetCustomPopupManagerReady(bool ready);  // initialised unless set otherwise
// The attached popups, bottom first.
std::vector<Handle<InkPopup>> AttachedPopups();
// The contexts pushed and popped since the game instance began, in order.
std::vector<GameContextChange> GameContextChanges();
// The release of a UI action ("cancel", "back", ...) to the topmost popup; false without one.
bool ReleaseUiAction(const char* action);
// The visible widget of that name (it and every parent visible): in the attached popups, topmost
// first, then in `screens` in order; empty when there is none.
Handle<InkWidget> FindVisibleWidget(CName name, std::span<const Handle<InkWidget>> screens = {});

void RegisterPopupTypes(TypeSystem& types);
void CreateUISystem(GameInstance& instance);

}  // namespace Engine
