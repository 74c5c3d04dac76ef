/*
 * Registers the mask widget class and its script accessors, which are template instances over a
 * member pointer and do no more than store or return that field.
 */
#include "platform/engine/ink_masks.h"

#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* maskClass = nullptr;

// With the member as a template argument, each instance is a plain function that can be registered
// by address. T has to fit the script type named at registration, since the argument is read
// straight into the field.
template <class T, T InkMask::*field>
void Set(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->ReadArgument(&(static_cast<InkMask*>(context)->*field));
    frame->SkipEndOfArguments();
}

template <class T, T InkMask::*field>
void Get(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<T*>(result) = static_cast<InkMask*>(context)->*field;
}

}  // namespace

Class* InkMask::GetNativeType() { return maskClass; }

void RegisterInkMaskTypes(TypeSystem& types) {
    maskClass = RegisterNativeClass<InkMask>(types, "inkMask", types.GetClass("inkWidget"));
    AddNativeFunction(FunctionKind::Member, maskClass, "SetAtlasResource", &Set<ResRef, &InkMask::atlas>, {"ResRef"}, "");
    AddNativeFunction(FunctionKind::Member, maskClass, "GetAtlasResource", &Get<ResRef, &InkMask::atlas>, {}, "ResRef");
    AddNativeFunction(FunctionKind::Member, maskClass, "SetTexturePart", &Set<CName, &InkMask::texturePart>, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, maskClass, "GetTexturePart", &Get<CName, &InkMask::texturePart>, {}, "CName");
}

}  // namespace Engine
