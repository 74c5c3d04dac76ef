/*
 * Moves popups through two lists, queued and attached, that live in one static Popups object
 * shared by the script natives and the host functions. A show event puts a popup in the queue,
 * AttachQueuedPopups moves it to the end of the attached list, and Detach takes it out of both.
 * The end of the attached list is the top of the stack, so action releases go there and widget
 * searches begin there. Script methods are called in the middle of these steps and may queue or
 * close popups, so the lists and flags are updated before each such call.
 */
#include "platform/engine/ink_popups.h"

#include <algorithm>
#include <string_view>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/named_callbacks.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"

namespace Engine {
namespace {

constexpr float kScreenWidth = 3840;
constexpr float kScreenHeight = 2160;
constexpr int32_t kAnchorFill = 15;

class ShowPopupEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    Handle<InkPopup> popup;
};

class UISystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<UISystem>(); }
};

class PopupManager final : public IScriptable {
public:
    Class* GetNativeType() override;
};

// The queue holds popups that are not attached yet. Everything here outlives a single game
// instance, so DropPopups has to reset each member.
struct Popups {
    std::vector<Handle<InkPopup>> queued;
    std::vector<Handle<InkPopup>> attached;  // bottom first
    bool managerReady = true;
    std::vector<GameContextChange> contextChanges;
};

Popups& ThePopups() {
    static Popups popups;
    return popups;
}

Class* popupClass = nullptr;
Class* showEventClass = nullptr;
Class* managerClass = nullptr;

void Erase(std::vector<Handle<InkPopup>>& list, const InkPopup& popup) {
    std::erase_if(list, [&](const Handle<InkPopup>& p) { return p.Get() == &popup; });
}

void Detach(InkPopup& popup) {
    // The lists may hold the last handles to the popup; this one keeps it alive until OnDetach has
    // run.
    Handle<InkPopup> kept(&popup);
    Popups& popups = ThePopups();
    // Done before the attached check, so closing a popup that is still queued cancels it, without
    // an OnDetach.
    Erase(popups.queued, popup);
    if (!popup.attached) return;
    Erase(popups.attached, popup);
    // Cleared before the script runs: a Close called from within OnDetach then returns at the
    // check above and does not raise the event again.
    popup.attached = false;
    RaiseMethodByName(&popup, "OnDetach");
}

// Climbs from the widget to its topmost parent, locking each weak parent link on the way; one
// hidden widget anywhere on that path is enough for false.
bool Visible(const InkWidget& widget) {
    for (Handle<InkWidget> at(const_cast<InkWidget*>(&widget)); at; at = at->parent.Lock()) {
        if (!at->visible) return false;
    }
    return true;
}

// Searches depth first and tests a widget before its children, so the outermost match on a branch
// wins. A hidden widget ends the search of its whole subtree, which is why only the parents above
// the root are left for the caller to check.
Handle<InkWidget> FindIn(const Handle<InkWidget>& root, CName name) {
    if (!root || !root->visible) return {};
    if (root->name == name) return root;
    auto* compound = dynamic_cast<InkCompoundWidget*>(root.Get());
    if (!compound) return {};
    for (const Handle<InkWidget>& child : compound->children) {
        if (Handle<InkWidget> found = FindIn(child, name)) return found;
    }
    return {};
}

// --- natives ---

InkPopup& PopupOf(IScriptable* context) { return *static_cast<InkPopup*>(context); }

void GetRootCompoundWidget(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(&PopupOf(context).Container());
}

void IsAttached(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = PopupOf(context).attached;
}

void Close(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    Detach(PopupOf(context));
}

void CreateShowEvent(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> popup;
    frame->ReadArgument(&popup);
    frame->SkipEndOfArguments();
    Handle<ShowPopupEvent> event = MakeHandle<ShowPopupEvent>();
    // An object that is no InkPopup gives an empty handle here, and QueueEvent later ignores an
    // event without a popup.
    event->popup = Handle<InkPopup>(dynamic_cast<InkPopup*>(popup.Get()));
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(event);
}

void QueueUiEvent(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    auto* show = dynamic_cast<ShowPopupEvent*>(event.Get());
    if (!show) {
        // Events of other classes are offered to the hub menu first, and to the menu scenarios
        // only when the hub menu does not take them.
        if (!QueueHubMenuEvent(event)) QueueMenuUiEvent(event);
        return;
    }
    if (!show->popup || show->popup->attached) return;
    Popups& popups = ThePopups();
    // Queueing a waiting popup again moves it to the end, so it is in the queue at most once and
    // attaches once.
    Erase(popups.queued, *show->popup.Get());
    popups.queued.push_back(show->popup);
}

// One body serves both push and pop. The changes are kept as a log and not as a stack, so a pop
// adds an entry and removes none.
template <bool pushed>
void ChangeGameContext(IScriptable*, StackFrame* frame, void*, IType*) {
    int32_t context = 0;
    frame->ReadArgument(&context);
    frame->SkipEndOfArguments();
    ThePopups().contextChanges.push_back({pushed, context});
}

// The popup's close action, "cancel" when its class says nothing.
std::string CloseActionOf(InkPopup& popup) {
    CName action("cancel");
    ScriptArgument result = Arg(action);
    // The call writes its answer into action through the result argument, so the default set above
    // stays when nothing is written.
    CallMethod(&ExecuteFunction, &popup, CName("GetCloseAction"), &result, {});
    return std::string(NamePool::Text(action));
}

void GetManager(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    // Each call makes a new manager object. That is enough because the object has no state of its
    // own: IsInitialized reads the shared flag, so all of them answer alike. Without a game
    // instance the result is left unwritten.
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(MakeHandle<PopupManager>());
}

void ManagerInitialized(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = ThePopups().managerReady;
}

void AddPopupFunctions() {
    AddNativeFunction(FunctionKind::Member, popupClass, "GetRootCompoundWidget", &GetRootCompoundWidget, {}, "handle:inkCompoundWidget");
    AddNativeFunction(FunctionKind::Member, popupClass, "IsAttached", &IsAttached, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, popupClass, "Close", &Close, {}, "");
    AddNativeFunction(FunctionKind::Static, showEventClass, "Create", &CreateShowEvent, {"handle:InGamePopup"},
                      "handle:ShowCustomPopupEvent");
    AddNativeFunction(FunctionKind::Member, SystemClass<UISystem>(), "QueueEvent", &QueueUiEvent, {"handle:redEvent"}, "");
    AddNativeFunction(FunctionKind::Member, SystemClass<UISystem>(), "PushGameContext", &ChangeGameContext<true>, {"UIGameContext"}, "");
    AddNativeFunction(FunctionKind::Member, SystemClass<UISystem>(), "PopGameContext", &ChangeGameContext<false>, {"UIGameContext"}, "");
    AddNativeFunction(FunctionKind::Static, managerClass, "Get", &GetManager, {"ScriptGameInstance"}, "handle:CustomPopupManager");
    AddNativeFunction(FunctionKind::Member, managerClass, "IsInitialized", &ManagerInitialized, {}, "Bool");
}

}  // namespace

Class* InkPopup::GetNativeType() { return popupClass; }
Class* ShowPopupEvent::GetNativeType() { return showEventClass; }
Class* PopupManager::GetNativeType() { return managerClass; }

// The canvas is stored in root, so later calls return the same one and widgets added earlier stay
// in place.
InkCompoundWidget& InkPopup::Container() {
    if (root) return *root.Get();
    root = Handle<InkCompoundWidget>(static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    root->anchor = kAnchorFill;
    root->size = {kScreenWidth, kScreenHeight};
    return *root.Get();
}

void AttachQueuedPopups() {
    Popups& popups = ThePopups();
    // The queue is taken over before any script runs. A popup queued from within OnAttach lands in
    // the emptied queue and waits for the next frame, and the loop below is not disturbed by it.
    std::vector<Handle<InkPopup>> due = std::move(popups.queued);
    popups.queued.clear();
    // Returning here lets go of the popups in due, so they do not come back once the manager is
    // ready again.
    if (!popups.managerReady) return;
    for (const Handle<InkPopup>& popup : due) {
        // Flag and list are set before OnAttach, so a popup that asks IsAttached or calls Close
        // from there is treated as attached.
        popup->attached = true;
        popups.attached.push_back(popup);
        RaiseMethodByName(popup.Get(), "OnAttach");
    }
}

// Clears the lists directly and not through Detach, so no OnDetach is raised for the popups
// dropped here.
void DropPopups() {
    Popups& popups = ThePopups();
    popups.queued.clear();
    popups.attached.clear();
    popups.managerReady = true;
    popups.contextChanges.clear();
}

void SetCustomPopupManagerReady(bool ready) { ThePopups().managerReady = ready; }

std::vector<Handle<InkPopup>> AttachedPopups() { return ThePopups().attached; }

std::vector<GameContextChange> GameContextChanges() { return ThePopups().contextChanges; }

bool ReleaseUiAction(const char* action) {
    Popups& popups = ThePopups();
    if (popups.attached.empty()) return false;
    // A copy of the handle, since the callback may close the popup and so take it out of the list
    // while it is still needed below.
    Handle<InkPopup> top = popups.attached.back();
    bool taken = false;
    CallNamedCallback(top.Get(), CName("OnActionRelease"), MakePointerEvent(action), &taken);
    // Detach does nothing more if the callback has already closed the popup. The string_view makes
    // the test for "back" compare text; two plain char pointers would be compared by address.
    if (!taken && (action == CloseActionOf(*top.Get()) || std::string_view(action) == "back")) Detach(*top.Get());
    // True means that a popup was there to receive the action, even if it ignored it and stays
    // open.
    return true;
}

Handle<InkWidget> FindVisibleWidget(CName name, std::span<const Handle<InkWidget>> screens) {
    const auto& attached = ThePopups().attached;
    for (auto popup = attached.rbegin(); popup != attached.rend(); ++popup) {
        // Reads root directly and not through Container, so a search does not create a canvas for
        // a popup that has none; FindIn passes over the empty handle.
        if (Handle<InkWidget> found = FindIn(Handle<InkWidget>((*popup)->root), name)) return found;
    }
    for (const Handle<InkWidget>& screen : screens) {
        // A screen may itself sit under other widgets, and FindIn looks only downwards from it, so
        // its parents are checked here.
        if (!screen || !Visible(*screen.Get())) continue;
        if (Handle<InkWidget> found = FindIn(screen, name)) return found;
    }
    return {};
}

void RegisterPopupTypes(TypeSystem& types) {
    // Four bytes wide, to match the int32_t that ChangeGameContext reads the value into.
    types.RegisterType(NewTypeObject<EnumType>("UIGameContext", uint8_t{4}), types.NextAsyncTypeId());
    popupClass = RegisterNativeClass<InkPopup>(types, "InGamePopup", types.GetClass("inkCustomController"));
    showEventClass = RegisterNativeClass<ShowPopupEvent>(types, "ShowCustomPopupEvent", types.GetClass("redEvent"));
    managerClass = RegisterNativeClass<PopupManager>(types, "CustomPopupManager", types.GetClass("IScriptable"));
    RegisterGameSystem<UISystem>(types, "gameuiUISystem", "UISystem", "GetUISystem", "handle:gameuiUISystem");
    // Comes last because it adds functions to the classes that the lines above register.
    AddPopupFunctions();
}

void CreateUISystem(GameInstance& instance) { AddGameSystem<UISystem>(instance); }

}  // namespace Engine
