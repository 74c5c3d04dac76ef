#pragma once
// The character records the plug-in clones at the game's start for the look and parts copies,
// which the stand-in database lacks; the local double spawns from them.
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"

namespace ThirdPerson {

inline void CreateCopyRecords() {
    const char* const records[] = {"Character.VantorelLookMale",  "Character.VantorelLookFemale", "Character.VantorelLayerMale",
                                   "Character.VantorelLayerFemale", "Character.VantorelItpMale",    "Character.VantorelItpFemale",
                                   "Character.VantorelAvatarMale", "Character.VantorelAvatarFemale"};
    Engine::Class* type = Engine::TypeSystem::Get().GetClass("gamedataCharacter_Record");
    for (const char* record : records) Engine::TweakDB::Get().CreateRecord(Engine::TweakDBIdOf(record), type);
}

}  // namespace ThirdPerson
