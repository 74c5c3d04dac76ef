/*
 * Registers the engine's event classes for mounting, unmounting, projectile shots and hits, so
 * that scripts can receive them as typed objects. They share one base event, and each class is
 * kept in a static pointer that its objects return as their native type. The two mounting events
 * also expose a relationship structure, whose enumerations, fields and script name are set up
 * before the events refer to it.
 */
#include "platform/engine/player_events.h"

#include <cstddef>

#include "platform/engine/class_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// These stay null until RegisterPlayerEvents has run, and an event asked for its type before that
// would report null.
Class* eventClass = nullptr;
Class* mountingClass = nullptr;
Class* unmountingClass = nullptr;
Class* shootClass = nullptr;
Class* hitClass = nullptr;

// Leaves the class without properties; the caller adds those it needs through the returned
// pointer.
template <class T>
Class* RegisterEvent(TypeSystem& types, const char* name, Class* parent) {
    // Lives as long as the process, like every type of the type system.
    auto* type = NewTypeObject<NativeClass<T>>(name);
    type->parent = parent;
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

// The relationship as the scripts read it from both mounting events.
void RegisterRelationship(TypeSystem& types) {
    // Registered ahead of the structure, because its field list below looks both up by name at
    // once. The 4 is their size in bytes.
    for (const char* name : {"gameMountingObjectType", "gameMountingRelationshipType"}) {
        types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
    }
    // The offsets come from the C++ structure, so reordering its members needs no change here,
    // while changing a member's type does.
    std::vector<Property> fields = {
        {"otherMountableType", types.GetType("gameMountingObjectType"),
         static_cast<uint32_t>(offsetof(MountingRelationship, otherMountableType))},
        {"relationshipType", types.GetType("gameMountingRelationshipType"),
         static_cast<uint32_t>(offsetof(MountingRelationship, relationshipType))},
        {"otherObject", types.ResolveTypeName("whandle:gameObject"), static_cast<uint32_t>(offsetof(MountingRelationship, otherObject))},
    };
    // Lives as long as the process.
    types.RegisterType(new StructType("gameMountingRelationship", sizeof(MountingRelationship), alignof(MountingRelationship), std::move(fields)),
                       types.NextAsyncTypeId());
    // Scripts use the name without the prefix, so the pair is entered in both directions.
    types.SetScriptToNative("MountingRelationship", "gameMountingRelationship");
    types.SetNativeToScript("gameMountingRelationship", "MountingRelationship");
}

}  // namespace

Class* BaseEvent::GetNativeType() { return eventClass; }
Class* MountingEvent::GetNativeType() { return mountingClass; }
Class* UnmountingEvent::GetNativeType() { return unmountingClass; }
Class* ProjectileShootEvent::GetNativeType() { return shootClass; }
Class* HitEvent::GetNativeType() { return hitClass; }

void RegisterPlayerEvents(TypeSystem& types) {
    // First, because each later event takes this class as its parent.
    eventClass = RegisterEvent<BaseEvent>(types, "redEvent", types.GetClass("IScriptable"));
    types.SetScriptToNative("Event", "redEvent");
    types.SetNativeToScript("redEvent", "Event");
    mountingClass = RegisterEvent<MountingEvent>(types, "gamemountingMountingEvent", eventClass);
    unmountingClass = RegisterEvent<UnmountingEvent>(types, "gamemountingUnmountingEvent", eventClass);
    // Has to come before the two properties below, which name the structure as their type.
    RegisterRelationship(types);
    mountingClass->AddProperty("gameMountingRelationship", "relationship", offsetof(MountingEvent, relationship));
    unmountingClass->AddProperty("gameMountingRelationship", "relationship", offsetof(UnmountingEvent, relationship));
    shootClass = RegisterEvent<ProjectileShootEvent>(types, "gameprojectileShootEvent", eventClass);
    hitClass = RegisterEvent<HitEvent>(types, "gameeventsHitEvent", eventClass);
}

}  // namespace Engine
