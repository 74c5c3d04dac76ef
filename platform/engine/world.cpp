#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

class DynamicEntitySystem final : public IScriptable {
public:
    Class* GetNativeType() override { return TypeSystem::Get().GetClass("gameDynamicEntitySystem"); }
};

std::map<uint64_t, Handle<Entity>>& Entities() {
    static std::map<uint64_t, Handle<Entity>> entities;
    return entities;
}

void GetDynamicEntitySystem(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    static Handle<IScriptable> system(NewTypeObject<DynamicEntitySystem>());
    if (result) *static_cast<Handle<IScriptable>*>(result) = game.instance ? system : Handle<IScriptable>();
}

void GetEntity(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID id{0};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = FindWorldEntity(id);
}

void ToEulerAngles(IScriptable*, StackFrame* frame, void* result, IType*) {
    Quaternion q{0, 0, 0, 1};
    frame->ReadArgument(&q);
    frame->SkipEndOfArguments();
    if (result) *static_cast<EulerAngles*>(result) = QuaternionToEulerAngles(q);
}

Function* NativeFunction(FunctionKind kind, Class* owner, const char* name, NativeHandler handler,
                         const char* parameterType, const char* returnType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = TypeSystem::Get().CreateFunction(kind, owner, name, name, handler, flags);
    function->AddParam(parameterType, "arg");
    function->SetReturnType(returnType);
    return function;
}

void Register() {
    TypeSystem& types = TypeSystem::Get();
    auto* systemType = NewTypeObject<NativeClass<DynamicEntitySystem>>("gameDynamicEntitySystem");
    systemType->parent = types.GetClass("IScriptable");
    types.RegisterType(systemType, types.NextAsyncTypeId());
    types.SetScriptToNative("DynamicEntitySystem", "gameDynamicEntitySystem");
    types.SetNativeToScript("gameDynamicEntitySystem", "DynamicEntitySystem");
    systemType->AddFunction(
        NativeFunction(FunctionKind::Member, systemType, "GetEntity", &GetEntity, "entEntityID", "handle:entEntity"));
    Class* game = types.GetClass("ScriptGameInstance");
    game->AddStaticFunction(NativeFunction(FunctionKind::Static, game, "GetDynamicEntitySystem", &GetDynamicEntitySystem,
                                           "ScriptGameInstance", "handle:gameDynamicEntitySystem"));
    types.RegisterFunction(
        NativeFunction(FunctionKind::Global, nullptr, "ToEulerAngles", &ToEulerAngles, "Quaternion", "EulerAngles"));
}

float Degrees(double radians) { return static_cast<float>(radians * 180.0 / 3.14159265358979323846); }

}  // namespace

Handle<Entity> AddWorldEntity(EntityID id, Vector4 position, Quaternion orientation) {
    Handle<Entity> entity(NewTypeObject<GameObject>());
    entity->entityId = id;
    entity->position = position;
    entity->orientation = orientation;
    Entities()[id.hash] = entity;
    return entity;
}

void AddWorldEntity(const Handle<Entity>& entity) {
    if (entity) Entities()[entity->entityId.hash] = entity;
}

void RemoveWorldEntity(EntityID id) { Entities().erase(id.hash); }

Handle<Entity> FindWorldEntity(EntityID id) {
    auto found = Entities().find(id.hash);
    return found == Entities().end() ? Handle<Entity>() : found->second;
}

void ClearWorldEntities() { Entities().clear(); }

EulerAngles QuaternionToEulerAngles(Quaternion q) {
    double x = q.i, y = q.j, z = q.k, w = q.r;
    double pitch = std::asin(std::clamp(2 * (w * x + y * z), -1.0, 1.0));
    double roll = std::atan2(2 * (w * y - x * z), 1 - 2 * (x * x + y * y));
    double yaw = std::atan2(2 * (w * z - x * y), 1 - 2 * (x * x + z * z));
    return {Degrees(roll), Degrees(pitch), Degrees(yaw)};
}

void RegisterWorldFunctions() { Register(); }

}  // namespace Engine
