#pragma once
// The factions' suites: a played character with the probes of tests/factions/probes.
#include "tests/scriptface/played_suite.h"

namespace Factions {

using ScriptFace::Lines;
using ScriptFace::Object;
using namespace ScriptFace::Keys;

class FactionsSuite : public ScriptFace::PlayedSuite {
protected:
    static void SetUpTestSuite() { StartSuite("tests/factions/probes"); }
};

}  // namespace Factions
