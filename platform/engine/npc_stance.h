#pragma once
// An NPC's stance as the scripts set it ("SetStance" (gamedataNPCStanceState) on "NPCPuppet"):
// its own state values ("PuppetState") keep it as "Stance", the enumeration's value. Game thread.

namespace Engine {

class TypeSystem;

void RegisterNpcStanceFunctions(TypeSystem& types);

}  // namespace Engine
