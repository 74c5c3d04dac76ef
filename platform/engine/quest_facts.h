#pragma once
// The story's facts as the scripts set and read them ("QuestsSystem", from
// "GameInstance.GetQuestsSystem"): "SetFact" (name, value) and "GetFact" (name), 0 for a fact
// never set. Each game instance has its own. Game thread.
#include <cstdint>

#include "platform/engine/cname.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side, as the scripts' calls; 0 (nothing) without a game instance.
int32_t QuestFact(CName name);
void SetQuestFact(CName name, int32_t value);

void RegisterQuestFactTypes(TypeSystem& types);
void CreateQuestsSystem(GameInstance& instance);

}  // namespace Engine
