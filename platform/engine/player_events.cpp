#include "platform/engine/player_events.h"

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* mountingClass = nullptr;
Class* unmountingClass = nullptr;
Class* shootClass = nullptr;
Class* hitClass = nullptr;

template <class T>
Class* RegisterEvent(TypeSystem& types, const char* name) {
    // Lives as long as the process, like every type of the type system.
    auto* type = NewTypeObject<NativeClass<T>>(name);
    type->parent = types.GetClass("IScriptable");
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace

Class* MountingEvent::GetNativeType() { return mountingClass; }
Class* UnmountingEvent::GetNativeType() { return unmountingClass; }
Class* ProjectileShootEvent::GetNativeType() { return shootClass; }
Class* HitEvent::GetNativeType() { return hitClass; }

void RegisterPlayerEvents(TypeSystem& types) {
    mountingClass = RegisterEvent<MountingEvent>(types, "gamemountingMountingEvent");
    unmountingClass = RegisterEvent<UnmountingEvent>(types, "gamemountingUnmountingEvent");
    shootClass = RegisterEvent<ProjectileShootEvent>(types, "gameprojectileShootEvent");
    hitClass = RegisterEvent<HitEvent>(types, "gameeventsHitEvent");
}

}  // namespace Engine
