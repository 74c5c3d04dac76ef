#include "platform/engine/targeting_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/engine/array_type.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

// How far the crosshair reaches.
constexpr float kLookAtReach = 100.0f;

class TargetingSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;
    std::unordered_map<uint64_t, Vector4> boxes;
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

// Where along the ray (in ray lengths) it enters the box; none when it misses. A start inside
// the box meets it at once (slab test).
std::optional<float> RayEntry(Vector4 from, Vector4 direction, Vector4 centre, Vector4 half) {
    float low = 0.0f;
    float high = kLookAtReach;
    const float origin[3] = {from.X, from.Y, from.Z};
    const float along[3] = {direction.X, direction.Y, direction.Z};
    const float middle[3] = {centre.X, centre.Y, centre.Z};
    const float extent[3] = {half.X, half.Y, half.Z};
    for (int axis = 0; axis < 3; ++axis) {
        float min = middle[axis] - extent[axis];
        float max = middle[axis] + extent[axis];
        if (std::fabs(along[axis]) < 1e-6f) {
            if (origin[axis] < min || origin[axis] > max) return std::nullopt;
            continue;
        }
        float enter = (min - origin[axis]) / along[axis];
        float leave = (max - origin[axis]) / along[axis];
        if (enter > leave) std::swap(enter, leave);
        low = std::max(low, enter);
        high = std::min(high, leave);
        if (low > high) return std::nullopt;
    }
    return low;
}

void GetLookAtObject(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> instigator;
    bool requireVisible = false;
    bool ignoreTransparent = false;
    frame->ReadArgument(&instigator);
    frame->ReadArgument(&requireVisible);
    frame->ReadArgument(&ignoreTransparent);
    frame->SkipEndOfArguments();
    if (!result) return;
    auto* system = static_cast<TargetingSystem*>(context);
    Vector4 eye = CameraWorldPosition();
    Vector4 direction = CameraForward();
    Handle<IScriptable> nearest;
    float nearestAt = std::numeric_limits<float>::max();
    for (const Handle<Entity>& entity : WorldEntities()) {
        auto box = system->boxes.find(entity->entityId.hash);
        if (box == system->boxes.end() || entity.Get() == instigator.Get()) continue;
        auto at = RayEntry(eye, direction, entity->WorldPosition(), box->second);
        if (at && *at < nearestAt) {
            nearestAt = *at;
            nearest = Handle<IScriptable>(entity.Get());
        }
    }
    *static_cast<Handle<IScriptable>*>(result) = nearest;
}

}  // namespace

Class* TargetingSystem::GetNativeType() { return SystemClass<TargetingSystem>(); }

void SetLookAtBox(EntityID id, Vector4 halfExtents) {
    if (auto* system = CurrentSystem<TargetingSystem>()) system->boxes[id.hash] = halfExtents;
}

void RegisterTargetingSystemTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<TargetingSystem>(types, "gameTargetingSystem", "TargetingSystem", "GetTargetingSystem",
                                                        "handle:gameTargetingSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetObjectsAround", &GetObjectsAround, {"handle:gameObject", "Float"},
                      "array:handle:gameObject");
    AddNativeFunction(FunctionKind::Member, system, "GetLookAtObject", &GetLookAtObject, {"handle:gameObject", "Bool", "Bool"},
                      "handle:gameObject");
}

void CreateTargetingSystem(GameInstance& instance) { AddGameSystem<TargetingSystem>(instance); }

}  // namespace Engine
