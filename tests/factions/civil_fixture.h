#pragma once
// The civil jobs' system of a fresh game, its tracker plate on the HUD layer and the player moved
// about.
#include <string>
#include <vector>

#include "tests/factions/factions_fixture.h"

namespace Factions {

class CivilSuite : public FactionsSuite {
protected:
    Object Civil() { return System("Vantorel.Jobs.VantorelCivilSystem"); }
    std::string TrackerTitle() { return Text("TrackerTitle"); }
    std::string TrackerLabel() { return Text("TrackerLabel"); }
    std::string TrackerInfo() { return Text("TrackerInfo"); }
    bool TrackerOn() { return Method<bool>(Civil(), "TrackerOn"); }
    // The texts of the tracker plate while it shows; empty while hidden or never made.
    std::vector<std::string> Plate();
    // "command|title|caption" of the hint shown.
    std::string Hint() { return Text("TestCivilHint"); }
    std::string Pins() { return Text("TestCivilPins"); }
    void MovePlayer(float x, float y, float z = 0);
    // A notice of the RP core's own, so that a later check sees whether another came.
    void MarkMessages() { Call(System("Vantorel.Rp.VantorelRpSystem"), "Notify", Engine::String("-"), 1.0f); }
    // The tick has run after the texts so far.
    void Settle() { Wait(0.8); }
    // The job centre "Центр занятости Уотсон" at the point.
    void JobCentre(float x, float y);

private:
    std::string Text(const std::string& member) { return Method<Engine::String>(Civil(), member).c_str(); }
};

}  // namespace Factions
