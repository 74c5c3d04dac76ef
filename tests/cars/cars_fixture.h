#pragma once
// The cars' suites: a played character with the probes of tests/cars/probes.
#include "tests/scriptface/played_suite.h"

namespace Cars {

using ScriptFace::Lines;
using ScriptFace::Object;
using namespace ScriptFace::Keys;

class CarsSuite : public ScriptFace::PlayedSuite {
protected:
    static void SetUpTestSuite() { StartSuite("tests/cars/probes"); }
};

}  // namespace Cars
