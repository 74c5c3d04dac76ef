/*
 * Turns the two script methods of the request handler into SaveLoadRequest records. Each method
 * reads its one argument and notes a request in a single list for the whole process, from which
 * the host gets both the record so far and the calls to its listener. The handler object holds no
 * state, so requests made through different instances end up together.
 */
#include "platform/engine/system_requests.h"

#include <utility>

#include "platform/engine/memory.h"
#include "platform/engine/noted_calls.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

constexpr const char* kClassName = "inkISystemRequestsHandler";

// A function's static is built at first use, so it is ready however early a caller comes.
NotedCalls<SaveLoadRequest>& Requests() {
    static NotedCalls<SaveLoadRequest> requests;
    return requests;
}

void LoadSavedGame(IScriptable*, StackFrame* frame, void*, IType*) {
    int32_t slot = 0;
    frame->ReadArgument(&slot);
    frame->SkipEndOfArguments();
    Requests().Note({.lastCheckpoint = false, .slot = slot});
}

void LoadLastCheckpoint(IScriptable*, StackFrame* frame, void*, IType*) {
    bool unused = false;
    frame->ReadArgument(&unused);
    frame->SkipEndOfArguments();
    // No slot is chosen for a checkpoint, so it carries -1, the struct's default.
    Requests().Note({.lastCheckpoint = true, .slot = -1});
}

// Declares exactly one parameter, because each handler reads exactly one.
void AddMethod(Class* owner, const char* name, NativeHandler handler, const char* parameterType) {
    Function* function = TypeSystem::Get().CreateFunction(FunctionKind::Member, owner, name, name, handler, kFunctionNative);
    function->AddParam(parameterType, "arg");
    owner->AddFunction(function);
}

}  // namespace

Class* SystemRequestsHandler::GetNativeType() { return TypeSystem::Get().GetClass(kClassName); }

void RegisterSystemRequestsHandler() {
    TypeSystem& types = TypeSystem::Get();
    auto* type = NewTypeObject<NativeClass<SystemRequestsHandler>>(kClassName);
    // Parent and flags are set before RegisterType makes the class known to others.
    type->parent = types.GetClass("IScriptable");
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    AddMethod(type, "LoadSavedGame", &LoadSavedGame, "Int32");
    AddMethod(type, "LoadLastCheckpoint", &LoadLastCheckpoint, "Bool");
}

void SetSaveLoadListener(SaveLoadListener listener) { Requests().SetListener(std::move(listener)); }

std::vector<SaveLoadRequest> RecordedSaveLoads() { return Requests().Calls(); }

}  // namespace Engine
