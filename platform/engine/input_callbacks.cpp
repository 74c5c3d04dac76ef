/*
 * Delivers key and mouse-axis input to script methods registered by event name. A script adds
 * entries to the callback system's list; the host calls RaiseKeyInput or RaiseAxisInput, which
 * build an event object and pass it to Raise, and Raise calls the matching entries in the order
 * they were added. RegisterInputCallbackTypes has to run before an event is made, and
 * CreateCallbackSystem before one can be delivered.
 */
#include "platform/engine/input_callbacks.h"

#include <algorithm>
#include <vector>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/named_callbacks.h"

namespace Engine {
namespace {

constexpr CName kKeyEvent("Input/Key");
constexpr CName kAxisEvent("Input/Axis");
// Scripts compare these numbers with the members of EInputAction, so they must agree with the
// values declared there.
constexpr int32_t kPress = 1;
constexpr int32_t kRelease = 2;

struct KeyCallback {
    CName event;
    // Weak, so a registration does not keep its target alive.
    WeakHandle<IScriptable> target;
    CName function;
};

class CallbackSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<CallbackSystem>(); }
    // The order is the calling order. Duplicates are kept: a method registered twice for a name is
    // called twice.
    std::vector<KeyCallback> registrations;
};

class KeyInputEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    int32_t key = 0;
    int32_t action = 0;
};

class AxisInputEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    int32_t key = 0;
    float value = 0;
};

Class* keyEventClass = nullptr;
Class* axisEventClass = nullptr;

// Hands the event to every target registered under the name now.
void Raise(CName name, const Handle<IScriptable>& event) {
    // Without a callback system in the current game the event is dropped.
    auto* system = CurrentSystem<CallbackSystem>();
    if (!system) return;
    // The matches are copied before the first call, because a callback may register or unregister
    // and so change the list being walked. A target added during the round waits for the next
    // event, and one removed during it is still called this time.
    std::vector<KeyCallback> due;
    std::copy_if(system->registrations.begin(), system->registrations.end(), std::back_inserter(due),
                 [&](const KeyCallback& r) { return r.event == name; });
    for (const KeyCallback& registration : due) {
        // The lock also keeps the target alive while its method runs.
        Handle<IScriptable> target = registration.target.Lock();
        if (target) CallNamedCallback(target.Get(), registration.function, event);
    }
}

void RegisterCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    KeyCallback registration;
    Handle<IScriptable> target;
    frame->ReadArgument(&registration.event);
    frame->ReadArgument(&target);
    frame->ReadArgument(&registration.function);
    frame->SkipEndOfArguments();
    // Tested after all three arguments are read, so the frame is left in the right place even when
    // a null target is ignored.
    if (!target) return;
    registration.target = WeakHandle<IScriptable>(target);
    static_cast<CallbackSystem*>(context)->registrations.push_back(std::move(registration));
}

// No method name is taken: every method the target registered under this event goes, while its
// registrations under other events stay.
void UnregisterCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName event;
    Handle<IScriptable> target;
    frame->ReadArgument(&event);
    frame->ReadArgument(&target);
    frame->SkipEndOfArguments();
    // A target that has ended locks to null, so a null argument removes the entries of ended
    // targets under this name.
    std::erase_if(static_cast<CallbackSystem*>(context)->registrations,
                  [&](const KeyCallback& r) { return r.event == event && r.target.Lock().Get() == target.Get(); });
}

template <class Event, class T, T Event::*field>
void GetField(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<T*>(result) = static_cast<Event*>(context)->*field;
}

}  // namespace

Class* KeyInputEvent::GetNativeType() { return keyEventClass; }

Class* AxisInputEvent::GetNativeType() { return axisEventClass; }

// RaiseKeyInput(1, true), for instance, makes an event with key 1 and action kPress.
void RaiseKeyInput(int32_t virtualKey, bool press) {
    Handle<KeyInputEvent> event = MakeHandle<KeyInputEvent>();
    event->key = virtualKey;
    event->action = press ? kPress : kRelease;
    Raise(kKeyEvent, Handle<IScriptable>(event));
}

// The axis travels in the key field, so kMouseX arrives as key 10.
void RaiseAxisInput(int32_t axis, float value) {
    Handle<AxisInputEvent> event = MakeHandle<AxisInputEvent>();
    event->key = axis;
    event->value = value;
    Raise(kAxisEvent, Handle<IScriptable>(event));
}

void RegisterInputCallbackTypes(TypeSystem& types) {
    for (const char* name : {"EInputKey", "EInputAction"}) {
        // Four bytes wide, to match the int32_t fields that GetField copies out.
        types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
    }
    // "redEvent" must already be registered, as the parent of both event classes.
    keyEventClass = RegisterNativeClass<KeyInputEvent>(types, "KeyInputEvent", types.GetClass("redEvent"));
    AddNativeFunction(FunctionKind::Member, keyEventClass, "GetKey", &GetField<KeyInputEvent, int32_t, &KeyInputEvent::key>, {},
                      "EInputKey");
    AddNativeFunction(FunctionKind::Member, keyEventClass, "GetAction", &GetField<KeyInputEvent, int32_t, &KeyInputEvent::action>, {},
                      "EInputAction");
    axisEventClass = RegisterNativeClass<AxisInputEvent>(types, "AxisInputEvent", types.GetClass("redEvent"));
    AddNativeFunction(FunctionKind::Member, axisEventClass, "GetKey", &GetField<AxisInputEvent, int32_t, &AxisInputEvent::key>, {},
                      "EInputKey");
    AddNativeFunction(FunctionKind::Member, axisEventClass, "GetValue", &GetField<AxisInputEvent, float, &AxisInputEvent::value>, {},
                      "Float");
    Class* system = RegisterGameSystem<CallbackSystem>(types, "gameCallbackSystem", "CallbackSystem", "GetCallbackSystem",
                                                       "handle:gameCallbackSystem");
    AddNativeFunction(FunctionKind::Member, system, "RegisterCallback", &RegisterCallback, {"CName", "handle:IScriptable", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, system, "UnregisterCallback", &UnregisterCallback, {"CName", "handle:IScriptable"}, "");
}

void CreateCallbackSystem(GameInstance& instance) { AddGameSystem<CallbackSystem>(instance); }

}  // namespace Engine
