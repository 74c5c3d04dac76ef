/*
 * Resolves a slash-joined path by going down one level of children per name, for scripts through
 * the native function and for C++ callers through WidgetAtPath.
 */
#include "platform/engine/ink_paths.h"

#include "platform/engine/name_pool.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

InkWidget* ChildNamed(InkWidget* parent, std::string_view name) {
    auto* compound = dynamic_cast<InkCompoundWidget*>(parent);
    // A widget that is no compound ends the walk here.
    if (!compound) return nullptr;
    for (const Handle<InkWidget>& child : compound->children) {
        if (child->name == CName(name)) return child.Get();
    }
    return nullptr;
}

void GetWidgetByPathName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName path;
    frame->ReadArgument(&path);
    frame->SkipEndOfArguments();
    InkWidget* found = WidgetAtPath(static_cast<InkWidget*>(context), NamePool::Text(path));
    if (result) *static_cast<WeakHandle<IScriptable>*>(result) = WeakHandle<IScriptable>(Handle<IScriptable>(found));
}

}  // namespace

InkWidget* WidgetAtPath(InkWidget* from, std::string_view path) {
    InkWidget* at = from;
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        at = ChildNamed(at, path.substr(0, slash));
        // For "a/b" the first pass looks up "a" and leaves "b"; the second finds no slash, so
        // substr(0, npos) takes all of "b" and the rest becomes empty, which ends the loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never moves, so it answers null and not the starting widget.
    return at == from ? nullptr : at;
}

void RegisterInkPathFunctions(TypeSystem& types) {
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkCompoundWidget"), "GetWidgetByPathName", &GetWidgetByPathName, {"CName"},
                      "whandle:inkWidget");
}

}  // namespace Engine
