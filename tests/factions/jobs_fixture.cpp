/*
 * Puts the player on duty or at a place and reads the jobs' pins back from a probe's text, one pin
 * a line.
 */
#include "tests/factions/jobs_fixture.h"

#include <sstream>

#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"

namespace Factions {

Lines JobsSuite::Pins() {
    Lines pins;
    std::istringstream all(Probe<Engine::String>("TestJobsPins").c_str());
    for (std::string line; std::getline(all, line);) pins.push_back(line);
    return pins;
}

void JobsSuite::PoliceOnDuty() {
    Packet("DUTY|12|police|1|NCPD|Офицер|gov");
    // Leaves the page not ready and without focus too.
    Defaults();
}

void JobsSuite::StandAt(float x, float y, float z) {
    Engine::LocalPlayer()->SetWorldPosition({x, y, z, 1});
    // Moves the eyes with the feet but keeps the camera's direction.
    Engine::SetCameraPosition({x, y, z + 1.6f, 1});
}

}  // namespace Factions
