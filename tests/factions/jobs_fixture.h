#pragma once
// The jobs system of the bundle's scripts on the factions' ground, with what its tests read: the
// hint, the pins on the map, the heat stage and the player's status effects.
#include <string>
#include <vector>

#include "tests/factions/factions_fixture.h"

namespace Factions {

class JobsSuite : public FactionsSuite {
protected:
    Object Jobs() { return System("Vantorel.Jobs.VantorelJobsSystem"); }
    // "action|title|caption" of the shown hint; empty while hidden.
    std::string Hint() { return Method<Engine::String>(Jobs(), "TestJobsHint").c_str(); }
    // The jobs' pins, a line each: "variant|x|y|z|walls|r,g,b".
    Lines Pins();
    int32_t Heat() { return Probe<int32_t>("TestJobsHeat"); }
    bool HasEffect(const std::string& record) { return Probe<bool>("TestJobsHasEffect", Engine::String(record)); }
    // Police on duty in faction 12, with all six fields; nothing of it recorded.
    void PoliceOnDuty();
    // The world tick's first look (it starts 0.25 s after the faction is known).
    void LetTickLook() { Wait(0.5); }
    // A player in the world where the local player stands, and the player at that place facing north.
    void StandAt(float x, float y, float z = 0);
    std::vector<std::string> Logs() { return Bundle().TaggedLogs("[jobs] "); }

    template <class Result, class... Values>
    Result Probe(const std::string& name, Values... values) {
        return Bundle().CallGlobal<Result>("Vantorel.Tests.Factions.Jobs." + name, values...);
    }
};

// Variants of the game's map pins, as the jobs use them.
enum Variant : int32_t {
    kFixer = 6,
    kHuntForPsycho = 8,
    kGangWatch = 11,
    kClientInDistress = 18,
    kPreventionVehicle = 28,
    kServicePointMeds = 29,
};

}  // namespace Factions
