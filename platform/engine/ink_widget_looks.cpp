/*
 * Adds script accessors for the appearance settings of the base widget class. The plain settings
 * share one setter and one getter template that copy a field of InkWidget in or out, while effects
 * are kept as a list of the enabled names. The functions here only record values and give them
 * back. RegisterInkWidgetLooks looks up "inkWidget" by name, so that class has to be registered
 * first.
 */
#include "platform/engine/ink_widget_looks.h"

#include <algorithm>

#include "platform/engine/enum_type.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

InkWidget& Widget(IScriptable* context) { return *static_cast<InkWidget*>(context); }

// Each instance is bound to one field at compile time, which gives every script method its own
// plain function to register. The argument is written straight into the widget, so T must have the
// size of the script type.
template <class T, T InkWidget::*field>
void Set(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->ReadArgument(&(Widget(context).*field));
    frame->SkipEndOfArguments();
}

template <class T, T InkWidget::*field>
void Get(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<T*>(result) = Widget(context).*field;
}

// Effects are told apart by name; the kind only says which effect the name belongs to.
void SetEffectEnabled(IScriptable* context, StackFrame* frame, void*, IType*) {
    int32_t kind = 0;
    CName name;
    bool enabled = false;
    // Arguments are read in the order of the script signature, so kind has to be read to reach the
    // name, although its value is not used.
    frame->ReadArgument(&kind);
    frame->ReadArgument(&name);
    frame->ReadArgument(&enabled);
    frame->SkipEndOfArguments();
    std::vector<CName>& effects = Widget(context).enabledEffects;
    // Removing the name first keeps it in the list at most once. Enabling "glow" twice leaves one
    // entry, so disabling it once is enough; disabling an absent name changes nothing.
    std::erase(effects, name);
    if (enabled) effects.push_back(name);
}

void GetEffectEnabled(IScriptable* context, StackFrame* frame, void* result, IType*) {
    int32_t kind = 0;
    CName name;
    frame->ReadArgument(&kind);
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    const std::vector<CName>& effects = Widget(context).enabledEffects;
    // A name that was never enabled reads as false, the same as one that was disabled.
    if (result) *static_cast<bool*>(result) = std::find(effects.begin(), effects.end(), name) != effects.end();
}

}  // namespace

void RegisterInkWidgetLooks(TypeSystem& types) {
    // Enumerations of 32-bit values; the scripts' declarations give the names.
    for (const char* name : {"inkEffectType", "inkEHorizontalAlign"}) {
        // The width of four bytes matters: SetHAlign and the effect functions read these values
        // into an int32_t.
        types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
    }
    Class* widget = types.GetClass("inkWidget");
    AddNativeFunction(FunctionKind::Member, widget, "SetSizeCoefficient", &Set<float, &InkWidget::sizeCoefficient>, {"Float"}, "");
    AddNativeFunction(FunctionKind::Member, widget, "GetSizeCoefficient", &Get<float, &InkWidget::sizeCoefficient>, {}, "Float");
    AddNativeFunction(FunctionKind::Member, widget, "SetFitToContent", &Set<bool, &InkWidget::fitToContent>, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, widget, "GetFitToContent", &Get<bool, &InkWidget::fitToContent>, {}, "Bool");
    // The alignment is stored as its raw number, with no check against the names the scripts
    // declare.
    AddNativeFunction(FunctionKind::Member, widget, "SetHAlign", &Set<int32_t, &InkWidget::horizontalAlign>, {"inkEHorizontalAlign"}, "");
    AddNativeFunction(FunctionKind::Member, widget, "GetHAlign", &Get<int32_t, &InkWidget::horizontalAlign>, {}, "inkEHorizontalAlign");
    AddNativeFunction(FunctionKind::Member, widget, "SetState", &Set<CName, &InkWidget::state>, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, widget, "GetState", &Get<CName, &InkWidget::state>, {}, "CName");
    AddNativeFunction(FunctionKind::Member, widget, "SetEffectEnabled", &SetEffectEnabled, {"inkEffectType", "CName", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, widget, "GetEffectEnabled", &GetEffectEnabled, {"inkEffectType", "CName"}, "Bool");
}

}  // namespace Engine
