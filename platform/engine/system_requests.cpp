#include "platform/engine/system_requests.h"

#include <mutex>

#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

constexpr const char* kClassName = "inkISystemRequestsHandler";

struct Requests {
    std::mutex mutex;
    std::vector<SaveLoadRequest> recorded;
    SaveLoadListener listener;
};

Requests& TheRequests() {
    static Requests requests;
    return requests;
}

void Record(const SaveLoadRequest& request) {
    SaveLoadListener listener;
    {
        Requests& requests = TheRequests();
        std::lock_guard lock(requests.mutex);
        requests.recorded.push_back(request);
        listener = requests.listener;
    }
    if (listener) listener(request);
}

void LoadSavedGame(IScriptable*, StackFrame* frame, void*, IType*) {
    int32_t slot = 0;
    frame->ReadArgument(&slot);
    frame->SkipEndOfArguments();
    Record({.lastCheckpoint = false, .slot = slot});
}

void LoadLastCheckpoint(IScriptable*, StackFrame* frame, void*, IType*) {
    bool unused = false;
    frame->ReadArgument(&unused);
    frame->SkipEndOfArguments();
    Record({.lastCheckpoint = true, .slot = -1});
}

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
    type->parent = types.GetClass("IScriptable");
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    AddMethod(type, "LoadSavedGame", &LoadSavedGame, "Int32");
    AddMethod(type, "LoadLastCheckpoint", &LoadLastCheckpoint, "Bool");
}

void SetSaveLoadListener(SaveLoadListener listener) {
    Requests& requests = TheRequests();
    std::lock_guard lock(requests.mutex);
    requests.listener = std::move(listener);
}

std::vector<SaveLoadRequest> RecordedSaveLoads() {
    Requests& requests = TheRequests();
    std::lock_guard lock(requests.mutex);
    return requests.recorded;
}

}  // namespace Engine
