/*
 * Answers two spatial questions for scripts by walking the world's entities: which game objects
 * lie within a radius of another, and which one the camera looks at. Both go by the entities'
 * positions alone, without regard to shape or to what stands between. World and camera are read on
 * each call, so the system keeps no state.
 */
#include "platform/engine/targeting_system.h"

#include "platform/engine/array_type.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

class TargetingSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;
};

// Compares squares and so needs no root; a point exactly on the radius counts as within.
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
    // An origin that is empty or not an Entity leaves the result array as it was.
    if (!result || !centre) return;
    // Looked up at the first call and kept, so the types must be registered before a script gets
    // here.
    static auto* const arrayType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameObject"));
    static Class* const objectClass = TypeSystem::Get().GetClass("gameObject");
    Vector4 from = centre->WorldPosition();
    for (const Handle<Entity>& entity : WorldEntities()) {
        // The class test keeps other entities out of an array whose elements are typed as handles
        // to gameObject.
        if (entity.Get() == centre || !entity->GetType()->IsA(objectClass) || !Within(entity->WorldPosition(), from, radius)) continue;
        Handle<IScriptable> element(entity.Get());
        // Inserting at the current length appends, so the objects come in the order of the walk,
        // not by distance.
        arrayType->Insert(result, ArrayType::Length(result), &element);
    }
}
// The object the camera looks at: of the game objects ahead within kLookRange whose position lies
// within kLookWidth of the camera's line of sight, the nearest along it; the instigator never.
constexpr float kLookRange = 100.0f;
// Measured from the line of sight to either side at any distance: a tube 4 across, not a cone that
// widens.
constexpr float kLookWidth = 2.0f;

void GetLookAtObject(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> instigator;
    bool ignoreTransparent = false, lookAtVehicles = false;
    frame->ReadArgument(&instigator);
    frame->ReadArgument(&ignoreTransparent);
    frame->ReadArgument(&lookAtVehicles);
    frame->SkipEndOfArguments();
    if (!result) return;
    static Class* const objectClass = TypeSystem::Get().GetClass("gameObject");
    Vector4 eye = CameraWorldPosition();
    Vector4 forward = CameraWorldForward();
    // Stays null when nothing qualifies, and the result is then an empty handle.
    Entity* best = nullptr;
    float bestAlong = kLookRange;
    for (const Handle<Entity>& entity : WorldEntities()) {
        if (entity.Get() == instigator.Get() || !entity->GetType()->IsA(objectClass)) continue;
        Vector4 at = entity->WorldPosition();
        float dx = at.X - eye.X, dy = at.Y - eye.Y, dz = at.Z - eye.Z;
        // The dot product is the distance ahead, given a forward vector of length 1. With the eye
        // at the origin and forward (0, 1, 0), an object at (1, 10, 0) has along 10 and aside 101
        // - 100 = 1, within the limit of 4; at (3, 10, 0) aside is 9 and it is passed over.
        float along = dx * forward.X + dy * forward.Y + dz * forward.Z;
        float aside = dx * dx + dy * dy + dz * dz - along * along;
        // bestAlong starts at the range limit and shrinks with each find, so one comparison tests
        // both range and nearness. At equal distance the later entity wins.
        if (along <= 0 || along > bestAlong || aside > kLookWidth * kLookWidth) continue;
        best = entity.Get();
        bestAlong = along;
    }
    *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(best);
}

}  // namespace

Class* TargetingSystem::GetNativeType() { return SystemClass<TargetingSystem>(); }

void RegisterTargetingSystemTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<TargetingSystem>(types, "gameTargetingSystem", "TargetingSystem", "GetTargetingSystem",
                                                        "handle:gameTargetingSystem");
    // The type lists must follow the order in which the handlers read their arguments.
    AddNativeFunction(FunctionKind::Member, system, "GetObjectsAround", &GetObjectsAround, {"handle:gameObject", "Float"},
                      "array:handle:gameObject");
    AddNativeFunction(FunctionKind::Member, system, "GetLookAtObject", &GetLookAtObject, {"handle:gameObject", "Bool", "Bool"},
                      "handle:gameObject");
}

void CreateTargetingSystem(GameInstance& instance) { AddGameSystem<TargetingSystem>(instance); }

}  // namespace Engine
