/*
 * Gives scripts an input action they can read and a consumer they can mark. The engine side makes
 * both with the two New functions and passes them to a script, whose "Consume" sets a flag on the
 * consumer; IsActionConsumed reads that flag afterwards. RegisterInputActionTypes must run first,
 * because the objects report their class from the two pointers it fills.
 */
#include "platform/engine/input_actions.h"

#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* actionClass = nullptr;
Class* consumerClass = nullptr;

class ListenerAction final : public IScriptable {
public:
    Class* GetNativeType() override { return actionClass; }
    CName name;
    int32_t type = 0;
    float value = 0;
};

class ListenerActionConsumer final : public IScriptable {
public:
    Class* GetNativeType() override { return consumerClass; }
    bool consumed = false;
};

// The flag goes one way: nothing here clears it, so a consumer used for a second action would
// still count as consumed.
void Consume(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    static_cast<ListenerActionConsumer*>(context)->consumed = true;
}

ListenerAction& Action(IScriptable* context) { return *static_cast<ListenerAction*>(context); }

void GetName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = Action(context).name;
}

void GetType(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = Action(context).type;
}

void GetValue(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = Action(context).value;
}

}  // namespace

// The values are stored as given, without a range check, and the scripts get getters but no
// setters for them.
Handle<IScriptable> NewInputAction(CName name, int32_t type, float value) {
    Handle<ListenerAction> action = MakeHandle<ListenerAction>();
    action->name = name;
    action->type = type;
    action->value = value;
    return Handle<IScriptable>(action);
}

Handle<IScriptable> NewActionConsumer() { return Handle<IScriptable>(MakeHandle<ListenerActionConsumer>()); }

// An empty handle counts as not consumed. The cast is unchecked, so any other handle must come
// from NewActionConsumer.
bool IsActionConsumed(const Handle<IScriptable>& consumer) {
    return consumer && static_cast<ListenerActionConsumer*>(consumer.Get())->consumed;
}

void RegisterInputActionTypes(TypeSystem& types) {
    actionClass = RegisterNativeClass<ListenerAction>(types, "gameinputScriptListenerAction", types.GetClass("IScriptable"));
    consumerClass = RegisterNativeClass<ListenerActionConsumer>(types, "gameinputScriptListenerActionConsumer",
                                                                types.GetClass("IScriptable"));
    // Each class has two names, and the mapping is entered in both directions so that either can
    // be found from the other.
    types.SetScriptToNative("ListenerAction", "gameinputScriptListenerAction");
    types.SetNativeToScript("gameinputScriptListenerAction", "ListenerAction");
    types.SetScriptToNative("ListenerActionConsumer", "gameinputScriptListenerActionConsumer");
    types.SetNativeToScript("gameinputScriptListenerActionConsumer", "ListenerActionConsumer");
    AddNativeFunction(FunctionKind::Member, actionClass, "GetName", &GetName, {}, "CName");
    // GetType writes 32 bits into the result, so the enumeration named here must be that wide.
    AddNativeFunction(FunctionKind::Member, actionClass, "GetType", &GetType, {}, "gameinputActionType");
    AddNativeFunction(FunctionKind::Member, actionClass, "GetValue", &GetValue, {}, "Float");
    AddNativeFunction(FunctionKind::Member, consumerClass, "Consume", &Consume, {}, "");
}

}  // namespace Engine
