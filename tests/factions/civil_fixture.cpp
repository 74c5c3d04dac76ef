/*
 * Reads the civil tracker's texts from the HUD and places the player and a job centre for the
 * tests.
 */
#include "tests/factions/civil_fixture.h"

#include "platform/engine/camera_system.h"
#include "platform/engine/ink_layers.h"
#include "tests/scriptface/ink_tree.h"

namespace Factions {

// Without a window or tracker the list is empty.
std::vector<std::string> CivilSuite::Plate() {
    Engine::Handle<Engine::InkCompoundWidget> window = Engine::HudLayerWindow();
    Engine::InkWidget* plate = window ? ScriptFace::FindWidget(window.Get(), "VantorelCivilTracker", true) : nullptr;
    return plate ? ScriptFace::VisibleTexts(plate) : std::vector<std::string>{};
}

// The camera moves along, 1.6 above the player's position, so both stay together.
void CivilSuite::MovePlayer(float x, float y, float z) {
    Engine::LocalPlayer()->SetWorldPosition({x, y, z, 1});
    Engine::SetCameraPosition({x, y, z + 1.6f, 1});
}

void CivilSuite::JobCentre(float x, float y) {
    Packet("PLACES~7|jobs||" + std::to_string(x) + "|" + std::to_string(y) + "|0|Центр занятости Уотсон");
}

}  // namespace Factions
