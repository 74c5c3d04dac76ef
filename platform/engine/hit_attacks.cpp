/*
 * Builds the event objects that tell scripts about a hit and about the damage after it, and
 * registers their classes. A hit description is copied into an attack object, which the hit event
 * then holds by a strong handle. Scripts read the attack through three member functions and the
 * events through properties at fixed offsets. The class pointers set at registration are what new
 * objects report as their type, so registration comes before the first event.
 */
#include "platform/engine/hit_attacks.h"

#include <cstddef>

#include "platform/engine/enum_type.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/player_events.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* attackDataClass = nullptr;
Class* damageClass = nullptr;

class DamageReceivedEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return damageClass; }
    float totalDamageReceived = 0;
};

class AttackData final : public IScriptable {
public:
    Class* GetNativeType() override { return attackDataClass; }
    // Weak, so that an event kept by a script does not keep the attacker alive.
    WeakHandle<IScriptable> instigator;
    int32_t attackType = 0;
    bool vehicleDamage = false;
};

// The cast is unchecked: it relies on the handlers below being registered on the attack data class
// alone.
AttackData& Attack(IScriptable* context) { return *static_cast<AttackData*>(context); }

void GetInstigator(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Gives a counted strong handle while the attacker lives, and an empty one after its death or
    // when the hit had none.
    if (result) *static_cast<Handle<IScriptable>*>(result) = Attack(context).instigator.Lock();
}

void GetAttackType(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = Attack(context).attackType;
}

void HasFlag(IScriptable* context, StackFrame* frame, void* result, IType*) {
    int32_t flag = 0;
    frame->ReadArgument(&flag);
    frame->SkipEndOfArguments();
    // The flag is compared as a whole value, not tested as a bit: 1 is true for vehicle damage,
    // while 0 and 3 are false whatever the attack holds.
    bool has = flag == static_cast<int32_t>(HitFlag::VehicleDamage) && Attack(context).vehicleDamage;
    if (result) *static_cast<bool*>(result) = has;
}

}  // namespace

Handle<IScriptable> NewHitEvent(const HitDescription& hit) {
    Handle<AttackData> attack = MakeHandle<AttackData>();
    attack->instigator = WeakHandle<IScriptable>(hit.instigator);
    attack->attackType = static_cast<int32_t>(hit.attackType);
    attack->vehicleDamage = hit.vehicleDamage;
    Handle<HitEvent> event = MakeHandle<HitEvent>();
    // The event's handle keeps the attack alive once the local one goes out of scope.
    event->attackData = Handle<IScriptable>(attack);
    event->hitPosition = hit.position;
    event->target = hit.target;
    return Handle<IScriptable>(event);
}

Handle<IScriptable> NewDamageReceivedEvent(float damage) {
    Handle<DamageReceivedEvent> event = MakeHandle<DamageReceivedEvent>();
    event->totalDamageReceived = damage;
    return Handle<IScriptable>(event);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void RegisterHitAttackTypes(TypeSystem& types) {
    // The enum types are registered ahead of the functions below that name them as result and
    // parameter.
    for (const char* name : {"gamedataAttackType", "hitFlag"}) {
        types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
    }
    attackDataClass = RegisterNativeClass<AttackData>(types, "gamedamageAttackData", types.GetClass("IScriptable"));
    types.SetScriptToNative("AttackData", "gamedamageAttackData");
    types.SetNativeToScript("gamedamageAttackData", "AttackData");
    AddNativeFunction(FunctionKind::Member, attackDataClass, "GetInstigator", &GetInstigator, {}, "handle:gameObject");
    AddNativeFunction(FunctionKind::Member, attackDataClass, "GetAttackType", &GetAttackType, {}, "gamedataAttackType");
    AddNativeFunction(FunctionKind::Member, attackDataClass, "HasFlag", &HasFlag, {"hitFlag"}, "Bool");
    // The hit event's class already exists from the player events; only its properties are added
    // here, after the attack class that "attackData" names.
    Class* hit = types.GetClass("gameeventsHitEvent");
    hit->AddProperty("handle:gamedamageAttackData", "attackData", offsetof(HitEvent, attackData));
    hit->AddProperty("Vector4", "hitPosition", offsetof(HitEvent, hitPosition));
    hit->AddProperty("handle:gameObject", "target", offsetof(HitEvent, target));
    // The parent is the hit event's parent, which makes the two events siblings: a damage event
    // has none of the hit properties and does not pass as a hit event.
    damageClass = RegisterNativeClass<DamageReceivedEvent>(types, "gameeventsDamageReceivedEvent", hit->parent);
    types.SetScriptToNative("gameDamageReceivedEvent", "gameeventsDamageReceivedEvent");
    types.SetNativeToScript("gameeventsDamageReceivedEvent", "gameDamageReceivedEvent");
    damageClass->AddProperty("Float", "totalDamageReceived", offsetof(DamageReceivedEvent, totalDamageReceived));
}
#pragma GCC diagnostic pop

}  // namespace Engine
