/*
 * Gives the scripts their controller, video and child-order functions and lets the engine make
 * controllers and widgets by class name. RegisterInkControllerTypes fills the three class
 * pointers, which the objects report as their type and MakeInkController checks against, so it has
 * to run before controllers or videos are made. A controller shares ownership of its tree through
 * its root handle, which the script functions hand back.
 */
#include "platform/engine/ink_controllers.h"

#include <algorithm>
#include <string>

#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* gameControllerClass = nullptr;
Class* logicControllerClass = nullptr;
Class* videoClass = nullptr;

// The engine has one C++ type for both controller roots; an instance of either is made through
// its class (CreateInstance), which remembers which it is.
class LogicController final : public InkScreenController {
public:
    Class* GetNativeType() override { return logicControllerClass; }
};

// Serves both controller classes and both function names: LogicController derives from
// InkScreenController, so the cast holds for either.
void ControllerRoot(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(static_cast<InkScreenController*>(context)->root);
}

// The template argument gives Play and Stop a function address each from one body.
template <bool playing>
void SetPlaying(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    static_cast<InkVideo*>(context)->playing = playing;
}

void IsPlayingVideo(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<InkVideo*>(context)->playing;
}

// Moves the child to the index (clamped to the children); a widget of another parent stays.
void ReorderChild(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> widget;
    int32_t index = 0;
    frame->ReadArgument(&widget);
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    auto& children = static_cast<InkCompoundWidget*>(context)->children;
    auto found = std::find_if(children.begin(), children.end(), [&](const Handle<InkWidget>& child) { return child.Get() == widget.Get(); });
    if (found == children.end()) return;
    // A copy of the handle keeps the child alive while it is out of the list; the erase also makes
    // `found` invalid.
    Handle<InkWidget> moved = *found;
    children.erase(found);
    // The index counts in the list without the child. With A, B, C, moving A to 1 gives B, A, C; 9
    // is cut to 2 and gives B, C, A; a negative index means the front.
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), moved);
}

}  // namespace

Class* InkScreenController::GetNativeType() { return gameControllerClass; }
Class* InkVideo::GetNativeType() { return videoClass; }

Handle<IScriptable> MakeInkController(std::string_view className, const Handle<InkCompoundWidget>& root) {
    Class* type = TypeSystem::Get().GetClass(CName(std::string(className).c_str()));
    // Both classes are tested because the logic controller is registered under IScriptable, not
    // under the game controller. The cast to InkScreenController below depends on this test.
    if (!type || !(type->IsA(gameControllerClass) || type->IsA(logicControllerClass))) return {};
    Handle<IScriptable> made(type->CreateInstance());
    static_cast<InkScreenController*>(made.Get())->root = root;
    return made;
}

// `className` has to name a registered widget class, as the instance is used as a widget without a
// test.
Handle<InkWidget> MakeInkWidget(std::string_view className, const char* name, InkCompoundWidget* parent) {
    Class* type = TypeSystem::Get().GetClass(CName(std::string(className).c_str()));
    Handle<InkWidget> widget(static_cast<InkWidget*>(type->CreateInstance()));
    widget->name = NamePool::Add(name);
    if (parent) widget->Reparent(parent);
    return widget;
}

void RegisterInkControllerTypes(TypeSystem& types) {
    Class* root = types.GetClass("IScriptable");
    gameControllerClass = RegisterNativeClass<InkScreenController>(types, "inkGameController", root);
    logicControllerClass = RegisterNativeClass<LogicController>(types, "inkLogicController", root);
    for (Class* owner : {gameControllerClass, logicControllerClass}) {
        AddNativeFunction(FunctionKind::Member, owner, "GetRootWidget", &ControllerRoot, {}, "handle:inkWidget");
        AddNativeFunction(FunctionKind::Member, owner, "GetRootCompoundWidget", &ControllerRoot, {}, "handle:inkCompoundWidget");
    }
    videoClass = RegisterNativeClass<InkVideo>(types, "inkVideo", types.GetClass("inkWidget"));
    AddNativeFunction(FunctionKind::Member, videoClass, "Play", &SetPlaying<true>, {}, "");
    AddNativeFunction(FunctionKind::Member, videoClass, "Stop", &SetPlaying<false>, {}, "");
    AddNativeFunction(FunctionKind::Member, videoClass, "IsPlayingVideo", &IsPlayingVideo, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkCompoundWidget"), "ReorderChild", &ReorderChild,
                      {"handle:inkWidget", "Int32"}, "");
}

}  // namespace Engine
