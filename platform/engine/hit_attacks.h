#pragma once
// What a hit event ("gameHitEvent") tells the scripts: its attack ("attackData", an
// "AttackData" with "GetInstigator", "GetAttackType" and "HasFlag") and where it struck
// ("hitPosition", a world position) and what it struck ("target"); and the damage event that follows a hit
// ("gameDamageReceivedEvent", "totalDamageReceived" in health per cent). The game makes them;
// the stand-in game's control surface and tests make them here. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// The game's numbering of attack types ("gamedataAttackType"), as far as hits here use them.
enum class AttackType : int32_t { ChargedWhipAttack = 0, Direct = 1, Effect = 2, Explosion = 3, GuardBreak = 4, Hack = 5, Melee = 6,
                                  PressureWave = 7, QuickMelee = 8, Ranged = 9, Reflect = 10, StrongMelee = 11, Thrown = 12,
                                  WhipAttack = 13 };

// The game's hit flags ("hitFlag"), as bits of AttackData's flags.
enum class HitFlag : int32_t { None = 0, VehicleDamage = 1 };

struct HitDescription {
    Handle<IScriptable> instigator;  // the attacker's game object; empty for none
    AttackType attackType = AttackType::Ranged;
    Vector4 position{0, 0, 0, 1};
    bool vehicleDamage = false;
    Handle<IScriptable> target;  // the game object struck; empty for none
};

Handle<IScriptable> NewHitEvent(const HitDescription& hit);
Handle<IScriptable> NewDamageReceivedEvent(float damage);

// Engine side: after the player events (RegisterPlayerEvents).
void RegisterHitAttackTypes(TypeSystem& types);

}  // namespace Engine
