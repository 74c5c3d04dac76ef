/*
 * Binds the scripts' widget classes to C++ objects whose fields hold what a script set.
 * RegisterInkTypes runs first: it registers the value types, then each class after its parent, and
 * last attaches the native functions to those classes. A script call then arrives at one of the
 * small functions here, which reads its arguments from the stack frame in declared order, passes
 * the end of the list, and reads or writes the object given as context. The tree is held by strong
 * handles downwards, in children, and a weak handle upwards, in parent; InkWidget::Reparent
 * changes both sides together.
 */
#include "platform/engine/ink_widgets.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/class_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"

namespace Engine {
namespace {

// Indexes the table below. kKinds has to stay last, because its value is the table's size.
enum Kind { kWidget, kCompound, kCanvas, kVertical, kHorizontal, kText, kRectangle, kImage, kController, kButton, kInput, kKinds };
// Filled by RegisterKind during RegisterInkTypes and read by each GetNativeType here, so an object
// asked for its class before registration answers null.
Class* classes[kKinds] = {};

// The widgets and controllers the scripts make with "new" (or "Create"): a class each.
template <class Base, Kind kind>
class Made final : public Base {
public:
    // The kind is a template argument, so types with the same base and fields still report
    // different classes: Canvas and VerticalPanel are both plain compound widgets in C++ and
    // differ in this answer alone.
    Class* GetNativeType() override { return classes[kind]; }
};
using Canvas = Made<InkCompoundWidget, kCanvas>;
using VerticalPanel = Made<InkCompoundWidget, kVertical>;
using HorizontalPanel = Made<InkCompoundWidget, kHorizontal>;
using Rectangle = Made<InkWidget, kRectangle>;
using Button = Made<InkController, kButton>;
using Input = Made<InkController, kInput>;

// A field's getter and setter, for the field's own type.
template <class Owner, class T, T Owner::*field>
void Get(IScriptable* context, StackFrame* frame, void* result, IType*) {
    // The end of the argument list is passed even when there are no parameters, so that the frame
    // stands after the call when the function returns.
    frame->SkipEndOfArguments();
    // A null result means the caller gave no place for the value, so nothing is written.
    if (result) *static_cast<T*>(result) = static_cast<Owner*>(context)->*field;
}

// The argument goes into a local first and the field changes after the whole list is read. An
// argument expression that reads the same field, as in SetSize(GetSize()), therefore still sees
// the old value.
template <class Owner, class T, T Owner::*field>
void Set(IScriptable* context, StackFrame* frame, void*, IType*) {
    T value{};
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<Owner*>(context)->*field = value;
}

// Registers both functions under one script type name. Get and Set copy a whole T through an
// untyped pointer, so the named script type must have the size and layout of T: "inkEAnchor" works
// with int32_t because RegisterInkTypes registers it with four bytes.
template <class Owner, class T, T Owner::*field>
void AddField(Class* owner, const char* getter, const char* setter, const char* type) {
    AddNativeFunction(FunctionKind::Member, owner, getter, &Get<Owner, T, field>, {}, type);
    AddNativeFunction(FunctionKind::Member, owner, setter, &Set<Owner, T, field>, {type}, "");
}

// Both arguments are read whether or not wrapping is enabled, since the frame must move past each
// of them. The flag is folded into the width: (true, 300) stores 300, while (false, 300) stores 0
// and the earlier width is lost.
void SetWrapping(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool enable = false;
    float width = 0;
    frame->ReadArgument(&enable);
    frame->ReadArgument(&width);
    frame->SkipEndOfArguments();
    static_cast<InkText*>(context)->wrappingWidth = enable ? width : 0;
}

// Reads the one argument and also ends the list, so a caller must not read or skip anything
// further. The result is null for an empty handle and for an object that is no compound widget;
// InkWidget::Reparent takes null as "no parent".
InkCompoundWidget* CompoundArgument(StackFrame* frame) {
    Handle<IScriptable> parent;
    frame->ReadArgument(&parent);
    frame->SkipEndOfArguments();
    return dynamic_cast<InkCompoundWidget*>(parent.Get());
}

void Reparent(IScriptable* context, StackFrame* frame, void*, IType*) {
    static_cast<InkWidget*>(context)->Reparent(CompoundArgument(frame));
}

// The parent is held weakly, so the result is an empty handle both for a widget outside any tree
// and for one whose parent has ended.
void GetParentWidget(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(static_cast<InkWidget*>(context)->parent.Lock());
}

void GetNumChildren(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = static_cast<int32_t>(static_cast<InkCompoundWidget*>(context)->children.size());
}

void GetWidgetByIndex(IScriptable* context, StackFrame* frame, void* result, IType*) {
    int32_t index = 0;
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    const auto& children = static_cast<InkCompoundWidget*>(context)->children;
    // The sign is tested before the conversion to size_t, where -1 would become a huge number.
    // With three children, 0 to 2 are valid; for any other index the result is left as the caller
    // set it.
    if (!result || index < 0 || static_cast<size_t>(index) >= children.size()) return;
    *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(children[static_cast<size_t>(index)]);
}

// --- Codeware's controllers ---

InkController& Controller(IScriptable* context) { return *static_cast<InkController*>(context); }

// Static in the scripts, so the context is unused. T decides which class the object reports, while
// root and label belong to the InkController base. Both are set before the handle reaches the
// script, because the functions below dereference them without a test.
template <class T>
void Create(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Handle<InkController> controller(MakeHandle<T>());
    controller->root = Handle<InkCompoundWidget>(MakeHandle<Canvas>());
    controller->label = MakeHandle<InkText>();
    // Makes the label the canvas's first child, so it is held twice: by the tree, where
    // GetWidgetByIndex(0) finds it, and by the controller, which reaches it directly.
    controller->label->Reparent(controller->root.Get());
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(controller);
}

void GetRootWidget(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(Controller(context).root);
}

// A controller is no widget, so its canvas is what moves. The new parent then holds the canvas but
// not the controller: nothing in the tree points back to it, and whoever needs the controller must
// keep its handle.
void ControllerReparent(IScriptable* context, StackFrame* frame, void*, IType*) {
    Controller(context).root->Reparent(CompoundArgument(frame));
}

// The name is stored on the canvas alone, so GetName on the root widget gives the same answer and
// a change through either side is seen by both.
void ControllerGetName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = Controller(context).root->name;
}

void ControllerSetName(IScriptable* context, StackFrame* frame, void*, IType*) {
    // Read straight into the canvas's field, without a local in between as Set has.
    frame->ReadArgument(&Controller(context).root->name);
    frame->SkipEndOfArguments();
}

// Serves two script names: a button's "GetText" and an input's "GetDefaultText".
void GetLabel(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = Controller(context).label->text;
}

void SetLabel(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->ReadArgument(&Controller(context).label->text);
    frame->SkipEndOfArguments();
}

void GetWidth(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = Controller(context).root->size.X;
}

// Changes the X of the canvas's size and leaves Y alone: a size of (0, 40) becomes (200, 40) after
// SetWidth(200). The label's own size does not follow.
void SetWidth(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->ReadArgument(&Controller(context).root->size.X);
    frame->SkipEndOfArguments();
}

// --- registration ---

void RegisterStruct(TypeSystem& types, const char* name, size_t size, size_t alignment, std::initializer_list<const char*> floats) {
    // A type already registered under the name is kept. Its layout then has to match the C++
    // struct, since the getters and setters copy that struct whole.
    if (types.GetType(name)) return;
    std::vector<Property> fields;
    // The fields are taken as floats packed one after another, so the names must come in the C++
    // struct's order. For inkMargin the offsets are left 0, top 4, right 8 and bottom 12, which
    // fills its 16 bytes.
    uint32_t offset = 0;
    for (const char* field : floats) {
        fields.push_back({field, types.GetType("Float"), offset});
        offset += sizeof(float);
    }
    types.RegisterType(new StructType(name, size, alignment, std::move(fields)), types.NextAsyncTypeId());  // lives as long as the process
}

// Used directly for the two classes that derive from IScriptable, which has no Kind of its own;
// the template below covers those whose parent is in the table.
Class* RegisterKind(Kind kind, Class* type) {
    classes[kind] = type;
    return type;
}

// The parent is looked up in the table at the time of the call, so it must already be registered;
// otherwise the class would get a null parent.
template <class T>
Class* RegisterKind(TypeSystem& types, Kind kind, const char* name, Kind parent) {
    return RegisterKind(kind, RegisterNativeClass<T>(types, name, classes[parent]));
}

// These go on the two base classes, not on each widget: panels, text, rectangles and images are
// registered as their descendants. The casts in the functions rely on the same C++ inheritance.
void RegisterWidgetFunctions(Class* widget, Class* compound) {
    AddField<InkWidget, CName, &InkWidget::name>(widget, "GetName", "SetName", "CName");
    AddField<InkWidget, HDRColor, &InkWidget::tint>(widget, "GetTintColor", "SetTintColor", "HDRColor");
    AddField<InkWidget, float, &InkWidget::opacity>(widget, "GetOpacity", "SetOpacity", "Float");
    AddField<InkWidget, int32_t, &InkWidget::anchor>(widget, "GetAnchor", "SetAnchor", "inkEAnchor");
    AddField<InkWidget, Vector2, &InkWidget::anchorPoint>(widget, "GetAnchorPoint", "SetAnchorPoint", "Vector2");
    AddField<InkWidget, InkMargin, &InkWidget::margin>(widget, "GetMargin", "SetMargin", "inkMargin");
    AddField<InkWidget, Vector2, &InkWidget::size>(widget, "GetSize", "SetSize", "Vector2");
    AddField<InkWidget, Vector2, &InkWidget::translation>(widget, "GetTranslation", "SetTranslation", "Vector2");
    AddField<InkWidget, Vector2, &InkWidget::scale>(widget, "GetScale", "SetScale", "Vector2");
    AddField<InkWidget, Vector2, &InkWidget::renderTransformPivot>(widget, "GetRenderTransformPivot", "SetRenderTransformPivot",
                                                                   "Vector2");
    AddField<InkWidget, bool, &InkWidget::visible>(widget, "IsVisible", "SetVisible", "Bool");
    AddField<InkWidget, bool, &InkWidget::interactive>(widget, "IsInteractive", "SetInteractive", "Bool");
    AddNativeFunction(FunctionKind::Member, widget, "Reparent", &Reparent, {"handle:inkCompoundWidget"}, "");
    AddNativeFunction(FunctionKind::Member, widget, "GetParentWidget", &GetParentWidget, {}, "handle:inkCompoundWidget");
    AddNativeFunction(FunctionKind::Member, compound, "GetNumChildren", &GetNumChildren, {}, "Int32");
    AddNativeFunction(FunctionKind::Member, compound, "GetWidgetByIndex", &GetWidgetByIndex, {"Int32"}, "handle:inkWidget");
}

void RegisterTextAndImageFunctions(Class* text, Class* image) {
    AddField<InkText, String, &InkText::text>(text, "GetText", "SetText", "String");
    AddField<InkText, String, &InkText::fontFamily>(text, "GetFontFamily", "SetFontFamily", "String");
    AddField<InkText, CName, &InkText::fontStyle>(text, "GetFontStyle", "SetFontStyle", "CName");
    AddField<InkText, int32_t, &InkText::fontSize>(text, "GetFontSize", "SetFontSize", "Int32");
    AddField<InkText, int32_t, &InkText::horizontalAlignment>(text, "GetHorizontalAlignment", "SetHorizontalAlignment",
                                                             "textHorizontalAlignment");
    AddField<InkText, int32_t, &InkText::verticalAlignment>(text, "GetVerticalAlignment", "SetVerticalAlignment",
                                                           "textVerticalAlignment");
    AddField<InkText, int32_t, &InkText::letterCase>(text, "GetLetterCase", "SetLetterCase", "textLetterCase");
    AddNativeFunction(FunctionKind::Member, text, "SetWrapping", &SetWrapping, {"Bool", "Float"}, "");
    // Only the getter comes from the field templates, because the width is written through
    // SetWrapping, which takes two arguments.
    AddNativeFunction(FunctionKind::Member, text, "GetWrappingWidth", &Get<InkText, float, &InkText::wrappingWidth>, {}, "Float");
    AddField<InkImage, ResRef, &InkImage::atlas>(image, "GetAtlasResource", "SetAtlasResource", "ResRef");
    AddField<InkImage, CName, &InkImage::texturePart>(image, "GetTexturePart", "SetTexturePart", "CName");
    AddField<InkImage, bool, &InkImage::nineSliceScale>(image, "GetNineSliceScale", "SetNineSliceScale", "Bool");
    AddField<InkImage, InkMargin, &InkImage::nineSliceGrid>(image, "GetNineSliceGrid", "SetNineSliceGrid", "inkMargin");
}

// The fields of both controls live in InkController, so its casts hold for either, but each script
// class is given just the functions that suit it.
void RegisterControllerFunctions(Class* controller, Class* button, Class* input) {
    AddNativeFunction(FunctionKind::Member, controller, "GetRootWidget", &GetRootWidget, {}, "handle:inkWidget");
    AddNativeFunction(FunctionKind::Member, controller, "GetName", &ControllerGetName, {}, "CName");
    AddNativeFunction(FunctionKind::Member, controller, "SetName", &ControllerSetName, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, controller, "Reparent", &ControllerReparent, {"handle:inkCompoundWidget"}, "");
    AddNativeFunction(FunctionKind::Static, button, "Create", &Create<Button>, {}, "handle:SimpleButton");
    AddNativeFunction(FunctionKind::Member, button, "GetText", &GetLabel, {}, "String");
    AddNativeFunction(FunctionKind::Member, button, "SetText", &SetLabel, {"String"}, "");
    AddNativeFunction(FunctionKind::Static, input, "Create", &Create<Input>, {}, "handle:HubTextInput");
    AddNativeFunction(FunctionKind::Member, input, "GetDefaultText", &GetLabel, {}, "String");
    AddNativeFunction(FunctionKind::Member, input, "SetDefaultText", &SetLabel, {"String"}, "");
    AddField<InkController, int32_t, &InkController::maxLength>(input, "GetMaxLength", "SetMaxLength", "Int32");
    // The same script name means different things here: an input's "GetText" is the text typed
    // into it, while a button's is its label. The input's label is reached as its default text.
    AddField<InkController, String, &InkController::typed>(input, "GetText", "SetText", "String");
    AddField<InkController, bool, &InkController::disabled>(button, "IsDisabled", "SetDisabled", "Bool");
    for (Class* owner : {button, input}) {
        AddNativeFunction(FunctionKind::Member, owner, "GetWidth", &GetWidth, {}, "Float");
        AddNativeFunction(FunctionKind::Member, owner, "SetWidth", &SetWidth, {"Float"}, "");
    }
}

}  // namespace

// Classes that scripts can use without a Made wrapper answer from their own slot; the wrappers
// override this once more with theirs.
Class* InkWidget::GetNativeType() { return classes[kWidget]; }
Class* InkCompoundWidget::GetNativeType() { return classes[kCompound]; }
Class* InkText::GetNativeType() { return classes[kText]; }
Class* InkImage::GetNativeType() { return classes[kImage]; }
Class* InkController::GetNativeType() { return classes[kController]; }

// Takes the widget out of its old parent before adding it to the new one, so it is in at most one
// place. Null leaves it without a parent. Under the same parent it moves to the end: with children
// A, B, C, reparenting A gives B, C, A. The handle on the first line matters because the erase may
// drop the last other reference to this widget.
void InkWidget::Reparent(InkCompoundWidget* newParent) {
    Handle<InkWidget> self(this);  // kept while it moves
    if (Handle<InkWidget> old = parent.Lock()) {
        // The cast holds because parent is set below from an InkCompoundWidget. If the old parent
        // has ended, the lock fails and there is no list to clean.
        auto& siblings = static_cast<InkCompoundWidget*>(old.Get())->children;
        std::erase_if(siblings, [this](const Handle<InkWidget>& child) { return child.Get() == this; });
    }
    parent = newParent ? WeakHandle<InkWidget>(Handle<InkWidget>(newParent)) : WeakHandle<InkWidget>();
    if (newParent) newParent->children.push_back(self);
}

// The order counts: "Float" and "IScriptable" must be known beforehand, each parent class precedes
// its children, and the functions come last because they attach to the class pointers stored here.
void RegisterInkTypes(TypeSystem& types) {
    // The names are the scripts' spelling of the fields, in the order the C++ struct declares
    // them.
    RegisterStruct(types, "HDRColor", sizeof(HDRColor), alignof(HDRColor), {"Red", "Green", "Blue", "Alpha"});
    RegisterStruct(types, "inkMargin", sizeof(InkMargin), alignof(InkMargin), {"left", "top", "right", "bottom"});
    RegisterStruct(types, "Vector2", sizeof(Vector2), alignof(Vector2), {"X", "Y"});
    // Enumerations of 32-bit values; the scripts' declarations give the names.
    for (const char* name : {"inkEAnchor", "textHorizontalAlignment", "textVerticalAlignment", "textLetterCase"}) {
        types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
    }
    RegisterKind(kWidget, RegisterNativeClass<InkWidget>(types, "inkWidget", types.GetClass("IScriptable")));
    RegisterKind<InkCompoundWidget>(types, kCompound, "inkCompoundWidget", kWidget);
    RegisterKind<Canvas>(types, kCanvas, "inkCanvas", kCompound);
    RegisterKind<VerticalPanel>(types, kVertical, "inkVerticalPanel", kCompound);
    RegisterKind<HorizontalPanel>(types, kHorizontal, "inkHorizontalPanel", kCompound);
    RegisterKind<InkText>(types, kText, "inkText", kWidget);
    RegisterKind<Rectangle>(types, kRectangle, "inkRectangle", kWidget);
    RegisterKind<InkImage>(types, kImage, "inkImage", kWidget);
    RegisterKind(kController, RegisterNativeClass<InkController>(types, "inkCustomController", types.GetClass("IScriptable")));
    RegisterKind<Button>(types, kButton, "SimpleButton", kController);
    RegisterKind<Input>(types, kInput, "HubTextInput", kController);
    RegisterWidgetFunctions(classes[kWidget], classes[kCompound]);
    RegisterTextAndImageFunctions(classes[kText], classes[kImage]);
    RegisterControllerFunctions(classes[kController], classes[kButton], classes[kInput]);
}

}  // namespace Engine
