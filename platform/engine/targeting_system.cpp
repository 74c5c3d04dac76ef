#include "platform/engine/targeting_system.h"

#include "platform/engine/array_type.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

class TargetingSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;
};

bool Within(Vector4 a, Vector4 b, float radius) {
    float dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    return dx * dx + dy * dy + dz * dz <= radius * radius;
}

void GetObjectsAround(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> origin;
    float radius = 0;
    frame->ReadArgument(&origin);
    frame->ReadArgument(&radius);
    frame->SkipEndOfArguments();
    auto* centre = dynamic_cast<Entity*>(origin.Get());
    if (!result || !centre) return;
    static auto* const arrayType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameObject"));
    static Class* const objectClass = TypeSystem::Get().GetClass("gameObject");
    Vector4 from = centre->WorldPosition();
    for (const Handle<Entity>& entity : WorldEntities()) {
        if (entity.Get() == centre || !entity->GetType()->IsA(objectClass) || !Within(entity->WorldPosition(), from, radius)) continue;
        Handle<IScriptable> element(entity.Get());
        arrayType->Insert(result, ArrayType::Length(result), &element);
    }
}

}  // namespace

Class* TargetingSystem::GetNativeType() { return SystemClass<TargetingSystem>(); }

void RegisterTargetingSystemTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<TargetingSystem>(types, "gameTargetingSystem", "TargetingSystem", "GetTargetingSystem",
                                                        "handle:gameTargetingSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetObjectsAround", &GetObjectsAround, {"handle:gameObject", "Float"},
                      "array:handle:gameObject");
}

void CreateTargetingSystem(GameInstance& instance) { AddGameSystem<TargetingSystem>(instance); }

}  // namespace Engine
