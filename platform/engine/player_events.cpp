#include "platform/engine/player_events.h"

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* eventClass = nullptr;
Class* mountingClass = nullptr;
Class* unmountingClass = nullptr;
Class* shootClass = nullptr;
Class* hitClass = nullptr;

template <class T>
Class* RegisterEvent(TypeSystem& types, const char* name, Class* parent) {
    // Lives as long as the process, like every type of the type system.
    auto* type = NewTypeObject<NativeClass<T>>(name);
    type->parent = parent;
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace

Class* BaseEvent::GetNativeType() { return eventClass; }
Class* MountingEvent::GetNativeType() { return mountingClass; }
Class* UnmountingEvent::GetNativeType() { return unmountingClass; }
Class* ProjectileShootEvent::GetNativeType() { return shootClass; }
Class* HitEvent::GetNativeType() { return hitClass; }

void RegisterPlayerEvents(TypeSystem& types) {
    eventClass = RegisterEvent<BaseEvent>(types, "redEvent", types.GetClass("IScriptable"));
    types.SetScriptToNative("Event", "redEvent");
    types.SetNativeToScript("redEvent", "Event");
    mountingClass = RegisterEvent<MountingEvent>(types, "gamemountingMountingEvent", eventClass);
    unmountingClass = RegisterEvent<UnmountingEvent>(types, "gamemountingUnmountingEvent", eventClass);
    shootClass = RegisterEvent<ProjectileShootEvent>(types, "gameprojectileShootEvent", eventClass);
    hitClass = RegisterEvent<HitEvent>(types, "gameeventsHitEvent", eventClass);
}

}  // namespace Engine
