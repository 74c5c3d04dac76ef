#pragma once
// The district the player stands in, as the game names it on its maps: the mappin system answers
// it (script_api/mappins.reds), and the map's blackboard ("UI_MapDef") keeps it as
// "currentLocation" (blackboard_definitions.h). Game thread.
#include <string>

namespace Engine {

// The player is now in the district of that localised name; "" when the game knows none.
void EnterDistrict(const std::string& name);

}  // namespace Engine
