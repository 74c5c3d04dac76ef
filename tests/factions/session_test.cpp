// The ground every factions suite stands on: the systems of the jobs module answer for a played
// character, and the texts they do not own go on to the RP core.
#include "tests/factions/factions_fixture.h"

namespace Factions {
namespace {

class FactionsSession : public FactionsSuite {};

TEST_F(FactionsSession, TheJobsModulesSystemsAreRegisteredUnderTheirNames) {
    for (const char* name : {"Vantorel.Jobs.VantorelJobsSystem", "Vantorel.Jobs.VantorelWardrobeSystem", "Vantorel.Jobs.VantorelCivilSystem"}) {
        EXPECT_TRUE(System(name)) << name;
    }
}

TEST_F(FactionsSession, ACommandGoesToTheServerAsACmdLine) {
    Call(System("Vantorel.Rp.VantorelRpSystem"), "SendCommand", Engine::String("/duty"));
    EXPECT_EQ(Commands(), Lines{"/duty"});
}

}  // namespace
}  // namespace Factions
