// The player's arms: missing arms are put back the game's way on the second miss and forced on
// every second miss from the fourth; found arms start the count anew.
#include "platform/engine/player_equipment.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::Contains;
using testing::Not;

class BodyGuardTest : public InventorySuite {
protected:
    void SetUp() override {
        InventorySuite::SetUp();
        Full("1|Items.Test_Handgun|1|");
    }
    const Engine::TweakDBID arms_ = Engine::TweakDBIdOf("Items.HolsteredFists");
};

TEST_F(BodyGuardTest, ArmsFoundLeaveEverythingAlone) {
    Step(12.0);
    EXPECT_EQ(Arms(), arms_);
    EXPECT_THAT(Logs(), Not(Contains(testing::StartsWith("arms missing"))));
}

TEST_F(BodyGuardTest, TheSecondMissInARowPutsTheArmsBackTheGamesWay) {
    SetArms("");
    Step(1.5);  // the check after the apply
    EXPECT_EQ(Arms(), Engine::TweakDBID{});
    Step(1.5);
    EXPECT_EQ(Arms(), arms_);
    EXPECT_THAT(Logs(), Contains("arms missing, check 2"));
}

TEST_F(BodyGuardTest, WhenTheGameDoesNotTheFourthMissForcesThem) {
    Engine::SetArmSlotUpdateIgnored(true);
    SetArms("");
    Step(4.5);
    EXPECT_EQ(Arms(), Engine::TweakDBID{});
    EXPECT_THAT(Logs(), Contains("arms missing, check 3"));
    Step(1.5);
    EXPECT_EQ(Arms(), arms_);
    EXPECT_EQ(Held("Items.HolsteredFists"), 0);
}

TEST_F(BodyGuardTest, FoundArmsResetTheCount) {
    SetArms("");
    Step(1.5);
    SetArms("Items.HolsteredFists");
    Step(1.5);
    Engine::SetArmSlotUpdateIgnored(true);
    SetArms("");
    Step(3.0);  // the tick's check: a first miss again
    EXPECT_THAT(Logs(), Contains("arms missing, check 1"));
    EXPECT_THAT(Logs(), Not(Contains("arms missing, check 2")));
}

}  // namespace
}  // namespace Inventory
