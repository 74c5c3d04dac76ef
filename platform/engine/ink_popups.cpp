#include "platform/engine/ink_popups.h"

#include <algorithm>

#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/named_callbacks.h"
#include "platform/engine/script_call.h"

namespace Engine {
namespace {

constexpr float kScreenWidth = 3840;
constexpr float kScreenHeight = 2160;
constexpr int32_t kAnchorFill = 15;

class PointerEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    CName action;
};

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

struct WidgetCallback {
    WeakHandle<InkWidget> widget;
    CName event;
    WeakHandle<IScriptable> target;
    CName function;
};

struct TextWrap {
    WeakHandle<InkWidget> text;
    float width = 0;
};

struct Popups {
    std::vector<Handle<InkPopup>> queued;
    std::vector<Handle<InkPopup>> attached;  // bottom first
    std::vector<WidgetCallback> callbacks;
    std::vector<TextWrap> wraps;
    bool managerReady = true;
};

Popups& ThePopups() {
    static Popups popups;
    return popups;
}

Class* popupClass = nullptr;
Class* pointerEventClass = nullptr;
Class* showEventClass = nullptr;
Class* managerClass = nullptr;

void Raise(IScriptable* object, const char* method) { CallMethod(&ExecuteFunction, object, CName(method), nullptr, {}); }

void Erase(std::vector<Handle<InkPopup>>& list, const InkPopup& popup) {
    std::erase_if(list, [&](const Handle<InkPopup>& p) { return p.Get() == &popup; });
}

void Detach(InkPopup& popup) {
    Handle<InkPopup> kept(&popup);
    Popups& popups = ThePopups();
    Erase(popups.queued, popup);
    if (!popup.attached) return;
    Erase(popups.attached, popup);
    popup.attached = false;
    Raise(&popup, "OnDetach");
}

bool Visible(const InkWidget& widget) {
    for (Handle<InkWidget> at(const_cast<InkWidget*>(&widget)); at; at = at->parent.Lock()) {
        if (!at->visible) return false;
    }
    return true;
}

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
    event->popup = Handle<InkPopup>(dynamic_cast<InkPopup*>(popup.Get()));
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(event);
}

void QueueUiEvent(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    auto* show = dynamic_cast<ShowPopupEvent*>(event.Get());
    if (!show || !show->popup || show->popup->attached) return;
    Popups& popups = ThePopups();
    Erase(popups.queued, *show->popup.Get());
    popups.queued.push_back(show->popup);
}

void GetManager(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(MakeHandle<PopupManager>());
}

void ManagerInitialized(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = ThePopups().managerReady;
}

void IsAction(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName action;
    frame->ReadArgument(&action);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<PointerEvent*>(context)->action == action;
}

void GetActionName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = static_cast<PointerEvent*>(context)->action;
}

InkWidget* CallbackOwner(IScriptable* context) {
    if (auto* controller = dynamic_cast<InkController*>(context)) return controller->root.Get();
    return static_cast<InkWidget*>(context);
}

WidgetCallback ReadWidgetCallback(IScriptable* context, StackFrame* frame) {
    WidgetCallback registration;
    Handle<IScriptable> target;
    frame->ReadArgument(&registration.event);
    frame->ReadArgument(&target);
    frame->ReadArgument(&registration.function);
    frame->SkipEndOfArguments();
    registration.widget = WeakHandle<InkWidget>(Handle<InkWidget>(CallbackOwner(context)));
    registration.target = WeakHandle<IScriptable>(target);
    return registration;
}

bool Same(const WidgetCallback& a, const WidgetCallback& b) {
    return a.widget.Lock().Get() == b.widget.Lock().Get() && a.event == b.event && a.target.Lock().Get() == b.target.Lock().Get() &&
           a.function == b.function;
}

void RegisterToCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    WidgetCallback registration = ReadWidgetCallback(context, frame);
    auto& callbacks = ThePopups().callbacks;
    std::erase_if(callbacks, [](const WidgetCallback& r) { return !r.widget.Lock() || !r.target.Lock(); });
    if (!registration.widget.Lock() || !registration.target.Lock()) return;
    callbacks.push_back(std::move(registration));
}

void UnregisterFromCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    WidgetCallback registration = ReadWidgetCallback(context, frame);
    std::erase_if(ThePopups().callbacks, [&](const WidgetCallback& r) { return Same(r, registration); });
}

void SetWrapping(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool enable = false;
    float width = 0;
    frame->ReadArgument(&enable);
    frame->ReadArgument(&width);
    frame->SkipEndOfArguments();
    auto& wraps = ThePopups().wraps;
    std::erase_if(wraps, [context](const TextWrap& w) { return !w.text.Lock() || w.text.Lock().Get() == context; });
    if (enable) wraps.push_back({WeakHandle<InkWidget>(Handle<InkWidget>(static_cast<InkWidget*>(context))), width});
}

void GetWrappingWidth(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = TextWrapWidth(*static_cast<InkWidget*>(context));
}

void AddPopupFunctions(TypeSystem& types) {
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkText"), "SetWrapping", &SetWrapping, {"Bool", "Float"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkText"), "GetWrappingWidth", &GetWrappingWidth, {}, "Float");
    AddNativeFunction(FunctionKind::Member, popupClass, "GetRootCompoundWidget", &GetRootCompoundWidget, {}, "handle:inkCompoundWidget");
    AddNativeFunction(FunctionKind::Member, popupClass, "IsAttached", &IsAttached, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, popupClass, "Close", &Close, {}, "");
    AddNativeFunction(FunctionKind::Static, showEventClass, "Create", &CreateShowEvent, {"handle:InGamePopup"},
                      "handle:ShowCustomPopupEvent");
    AddNativeFunction(FunctionKind::Member, SystemClass<UISystem>(), "QueueEvent", &QueueUiEvent, {"handle:redEvent"}, "");
    AddNativeFunction(FunctionKind::Static, managerClass, "Get", &GetManager, {"ScriptGameInstance"}, "handle:CustomPopupManager");
    AddNativeFunction(FunctionKind::Member, managerClass, "IsInitialized", &ManagerInitialized, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, pointerEventClass, "IsAction", &IsAction, {"CName"}, "Bool");
    AddNativeFunction(FunctionKind::Member, pointerEventClass, "GetActionName", &GetActionName, {}, "CName");
    for (const char* owner : {"inkWidget", "inkCustomController"}) {
        AddNativeFunction(FunctionKind::Member, types.GetClass(owner), "RegisterToCallback", &RegisterToCallback,
                          {"CName", "handle:IScriptable", "CName"}, "");
    }
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkWidget"), "UnregisterFromCallback", &UnregisterFromCallback,
                      {"CName", "handle:IScriptable", "CName"}, "");
}

}  // namespace

Class* InkPopup::GetNativeType() { return popupClass; }
Class* PointerEvent::GetNativeType() { return pointerEventClass; }
Class* ShowPopupEvent::GetNativeType() { return showEventClass; }
Class* PopupManager::GetNativeType() { return managerClass; }

InkCompoundWidget& InkPopup::Container() {
    if (root) return *root.Get();
    root = Handle<InkCompoundWidget>(static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    root->anchor = kAnchorFill;
    root->size = {kScreenWidth, kScreenHeight};
    return *root.Get();
}

float TextWrapWidth(const InkWidget& text) {
    for (const TextWrap& wrap : ThePopups().wraps) {
        if (wrap.text.Lock().Get() == &text) return wrap.width;
    }
    return 0;
}

void AttachQueuedPopups() {
    Popups& popups = ThePopups();
    std::vector<Handle<InkPopup>> due = std::move(popups.queued);
    popups.queued.clear();
    if (!popups.managerReady) return;
    for (const Handle<InkPopup>& popup : due) {
        popup->attached = true;
        popups.attached.push_back(popup);
        Raise(popup.Get(), "OnAttach");
    }
}

void DropPopups() {
    Popups& popups = ThePopups();
    popups.queued.clear();
    popups.attached.clear();
    popups.callbacks.clear();
    popups.wraps.clear();
    popups.managerReady = true;
}

void SetCustomPopupManagerReady(bool ready) { ThePopups().managerReady = ready; }

std::vector<Handle<InkPopup>> AttachedPopups() { return ThePopups().attached; }

bool ReleaseUiAction(CName action) {
    Popups& popups = ThePopups();
    if (popups.attached.empty()) return false;
    Handle<InkPopup> top = popups.attached.back();
    Handle<PointerEvent> event = MakeHandle<PointerEvent>();
    event->action = action;
    bool taken = false;
    CallNamedCallback(top.Get(), CName("OnActionRelease"), Handle<IScriptable>(event), &taken);
    if (!taken && (action == CName("cancel") || action == CName("back"))) Detach(*top.Get());
    return true;
}

Handle<InkWidget> FindVisibleWidget(CName name, std::span<const Handle<InkWidget>> screens) {
    const auto& attached = ThePopups().attached;
    for (auto popup = attached.rbegin(); popup != attached.rend(); ++popup) {
        if (Handle<InkWidget> found = FindIn(Handle<InkWidget>((*popup)->root), name)) return found;
    }
    for (const Handle<InkWidget>& screen : screens) {
        if (!screen || !Visible(*screen.Get())) continue;
        if (Handle<InkWidget> found = FindIn(screen, name)) return found;
    }
    return {};
}

void Click(InkWidget& widget) {
    Handle<PointerEvent> event = MakeHandle<PointerEvent>();
    event->action = NamePool::Add("click");  // a name the scripts can read back
    std::vector<WidgetCallback> due;
    for (const WidgetCallback& registration : ThePopups().callbacks) {
        if (registration.widget.Lock().Get() == &widget && registration.event == CName("OnRelease")) due.push_back(registration);
    }
    for (const WidgetCallback& registration : due) {
        if (Handle<IScriptable> target = registration.target.Lock()) {
            CallNamedCallback(target.Get(), registration.function, Handle<IScriptable>(event));
        }
    }
}

void RegisterPopupTypes(TypeSystem& types) {
    popupClass = RegisterNativeClass<InkPopup>(types, "InGamePopup", types.GetClass("inkCustomController"));
    Class* eventBase = types.GetClass("redEvent");
    pointerEventClass = RegisterNativeClass<PointerEvent>(types, "inkPointerEvent", eventBase);
    showEventClass = RegisterNativeClass<ShowPopupEvent>(types, "ShowCustomPopupEvent", eventBase);
    managerClass = RegisterNativeClass<PopupManager>(types, "CustomPopupManager", types.GetClass("IScriptable"));
    RegisterGameSystem<UISystem>(types, "gameuiUISystem", "UISystem", "GetUISystem", "handle:gameuiUISystem");
    AddPopupFunctions(types);
}

void CreateUISystem(GameInstance& instance) { AddGameSystem<UISystem>(instance); }

}  // namespace Engine
