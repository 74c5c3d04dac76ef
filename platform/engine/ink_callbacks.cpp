/*
 * Keeps one list of script callbacks on widgets and runs the matching ones when the host reports a
 * pointer action. Scripts add and remove entries through two native functions that read their
 * arguments the same way. Click, Press, Hover and RaisePointer all end in RaiseWidgetCallbacks,
 * which picks the entries of that widget and event and calls each living target with one shared
 * event object. RegisterInkCallbackTypes has to run first, since it sets the class that a pointer
 * event reports.
 */
#include "platform/engine/ink_callbacks.h"

#include <algorithm>
#include <vector>

#include "platform/engine/name_pool.h"
#include "platform/engine/named_callbacks.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

class PointerEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    CName action;
    Vector2 screen;
};

// Both handles are weak, so a registration keeps neither its widget nor its target alive; entries
// whose objects ended stay in the list until the next registration clears them out.
struct WidgetCallback {
    WeakHandle<InkWidget> widget;
    CName event;
    WeakHandle<IScriptable> target;
    CName function;
};

Class* pointerEventClass = nullptr;
// Callbacks run in this order of registration. Nothing filters duplicates: an entry registered
// twice runs twice, and one unregistering removes both.
std::vector<WidgetCallback> callbacks;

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

void GetScreenSpacePosition(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector2*>(result) = static_cast<PointerEvent*>(context)->screen;
}

// The cast to a widget rests on RegisterToCallback and UnregisterFromCallback being added to
// widget and controller classes alone. A controller without a root gives null, and
// RegisterToCallback then adds nothing.
InkWidget* CallbackOwner(IScriptable* context) {
    if (auto* controller = dynamic_cast<InkController*>(context)) return controller->root.Get();
    return static_cast<InkWidget*>(context);
}

WidgetCallback ReadWidgetCallback(IScriptable* context, StackFrame* frame) {
    WidgetCallback registration;
    Handle<IScriptable> target;
    // The reads follow the parameter order given in RegisterInkCallbackTypes: event, target,
    // function.
    frame->ReadArgument(&registration.event);
    frame->ReadArgument(&target);
    frame->ReadArgument(&registration.function);
    frame->SkipEndOfArguments();
    registration.widget = WeakHandle<InkWidget>(Handle<InkWidget>(CallbackOwner(context)));
    registration.target = WeakHandle<IScriptable>(target);
    return registration;
}

bool Same(const WidgetCallback& a, const WidgetCallback& b) {
    return a.widget.Lock().Get() == b.widget.Lock().Get() && a.event == b.event &&
           a.target.Lock().Get() == b.target.Lock().Get() && a.function == b.function;
}

void RegisterToCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    WidgetCallback registration = ReadWidgetCallback(context, frame);
    std::erase_if(callbacks, [](const WidgetCallback& r) { return !r.widget.Lock() || !r.target.Lock(); });
    if (!registration.widget.Lock() || !registration.target.Lock()) return;
    callbacks.push_back(std::move(registration));
}

void UnregisterFromCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    WidgetCallback registration = ReadWidgetCallback(context, frame);
    std::erase_if(callbacks, [&](const WidgetCallback& r) { return Same(r, registration); });
}

}  // namespace

Class* PointerEvent::GetNativeType() { return pointerEventClass; }

Handle<IScriptable> MakePointerEvent(const char* action) {
    Handle<PointerEvent> event = MakeHandle<PointerEvent>();
    event->action = NamePool::Add(action);
    return Handle<IScriptable>(event);
}

namespace {

// The widget's callbacks of that event, with a pointer event of the action at the screen position.
void RaiseWidgetCallbacks(InkWidget& widget, CName eventName, const char* action, Vector2 screen = {}) {
    Handle<PointerEvent> pointer = MakeHandle<PointerEvent>();
    pointer->action = NamePool::Add(action);
    pointer->screen = screen;
    Handle<IScriptable> event(pointer);
    // The calls run over a copy, because a callback may register or unregister and so change the
    // list under the loop. One unregistered by an earlier callback of the same event still runs
    // this time.
    std::vector<WidgetCallback> due;
    std::copy_if(callbacks.begin(), callbacks.end(), std::back_inserter(due), [&](const WidgetCallback& r) {
        return r.widget.Lock().Get() == &widget && r.event == eventName;
    });
    for (const WidgetCallback& registration : due) {
        // Locked just before its call, so the target lives through it and one that ended during an
        // earlier callback is passed over.
        Handle<IScriptable> target = registration.target.Lock();
        if (target) CallNamedCallback(target.Get(), registration.function, event);
    }
}

}  // namespace

void Click(InkWidget& widget) { RaiseWidgetCallbacks(widget, CName("OnRelease"), "click"); }

void Press(InkWidget& widget) { RaiseWidgetCallbacks(widget, CName("OnPress"), "click"); }

void Hover(InkWidget& widget, bool over) { RaiseWidgetCallbacks(widget, CName(over ? "OnHoverOver" : "OnHoverOut"), "hover"); }

void RaisePointer(InkWidget& widget, const char* eventName, const char* action, Vector2 screen) {
    RaiseWidgetCallbacks(widget, NamePool::Add(eventName), action, screen);
}

void DropWidgetCallbacks() { callbacks.clear(); }

void RegisterInkCallbackTypes(TypeSystem& types) {
    pointerEventClass = RegisterNativeClass<PointerEvent>(types, "inkPointerEvent", types.GetClass("redEvent"));
    AddNativeFunction(FunctionKind::Member, pointerEventClass, "IsAction", &IsAction, {"CName"}, "Bool");
    AddNativeFunction(FunctionKind::Member, pointerEventClass, "GetActionName", &GetActionName, {}, "CName");
    AddNativeFunction(FunctionKind::Member, pointerEventClass, "GetScreenSpacePosition", &GetScreenSpacePosition, {}, "Vector2");
    // One function serves both classes, since CallbackOwner tells a controller from a widget.
    // These classes, like redEvent above, have to be registered before this runs.
    for (const char* owner : {"inkWidget", "inkCustomController"}) {
        AddNativeFunction(FunctionKind::Member, types.GetClass(owner), "RegisterToCallback", &RegisterToCallback,
                          {"CName", "handle:IScriptable", "CName"}, "");
    }
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkWidget"), "UnregisterFromCallback", &UnregisterFromCallback,
                      {"CName", "handle:IScriptable", "CName"}, "");
}

}  // namespace Engine
