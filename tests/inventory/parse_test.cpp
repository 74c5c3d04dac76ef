// The server's texts as the inventory reads them: numbers that are not numbers, short heads and
// short records, and free texts that keep their separators.
#include "platform/engine/notifications.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::ElementsAre;

class ParseTest : public InventorySuite {};

// A complete stack has seven fields. In stack 8 the unreadable quantity becomes 1 and the position
// -1; stack 9 and the bad record have six fields and are dropped. The quick list 7,0,x is read as
// 7,0,0 and filled up with zeros to five.
TEST_F(ParseTest, StateReadsWeightsQuickSlotsAndStacksWithTheirDefaults) {
    Server("INV|STATE|1.5|10|2|20|3.5|40|7,0,x~7|Items.Test_Handgun|1|equip|-1|Weapon:0|1.2"
           "~8|Items.Test_Junk|abc|pockets|zz||0.5~9|Items.Test_Junk|1|pockets|2|~bad|1|2|3|4|5~~");
    EXPECT_EQ(Text("TestWeights"), "1.5/10.0|2.0/20.0|3.5/40.0|7,0,0,0,0");
    EXPECT_EQ(Text("TestShown", false), "7|Items.Test_Handgun|1|equip|-1|Weapon:0|1.20;8|Items.Test_Junk|1|pockets|-1||0.50");
}

// A full head has nine fields, the last being the quick slots. Without it the whole message is
// dropped, even the complete stack 6 behind it.
TEST_F(ParseTest, StateWithAHeadOfEightFieldsChangesNothing) {
    Server("INV|STATE|1|10|0|0|1|40|5~5|Items.Test_Junk|1|pockets|0||1");
    const std::string weights = Text("TestWeights");
    const std::string shown = Text("TestShown", false);
    Server("INV|STATE|9|9|9|9|9|9~6|Items.Test_Inhaler|1|pockets|1||1");
    EXPECT_EQ(Text("TestWeights"), weights);
    EXPECT_EQ(Text("TestShown", false), shown);
}

// Here a stack has five fields, so stack 5 with four is skipped, while the unreadable numbers of
// stack 4 become quantity 1, position -1 and weight 0.
TEST_F(ParseTest, ContainerReadsItsHeadAndSkipsShortStacks) {
    Server("INV|CONT|trunk:5|Багажник|12.5|50|1~3|Items.Test_Junk|2|4|0.3~4|Items.Test_Inhaler|n|n|n~5|Items.Test_Junk|1|1");
    EXPECT_EQ(Text("TestContainer"), "trunk:5|Багажник|12.5/50.0|ro");
    EXPECT_EQ(Text("TestShown", true), "3|Items.Test_Junk|2|cont|4||0.30;4|Items.Test_Inhaler|1|cont|-1||0.00");

    // This head lacks the read-only flag, so the trunk read before stays.
    Server("INV|CONT|ground|Земля|0|0~6|Items.Test_Junk|1|0|1");
    EXPECT_EQ(Text("TestContainer"), "trunk:5|Багажник|12.5/50.0|ro");
}

// An unreadable uid becomes -1 and an unreadable quantity 1. A record needs its fourth field even
// when that is empty, which is why stack 5 is missing.
TEST_F(ParseTest, FullListReadsUidsAndQuantitiesWithTheirDefaultsAndSkipsShortRecords) {
    Full("x|Items.Test_Junk|y|~5|Items.Test_Handgun|1~6|Items.Test_Inhaler|2|~");
    EXPECT_THAT(Issued(), ElementsAre("-1|Items.Test_Junk|1||", "6|Items.Test_Inhaler|2||"));
}

TEST_F(ParseTest, MessageIsShownWholeWithItsSeparatorsAfterAskingForTheState) {
    Server("INV|MSG|Готово|почти~да");
    EXPECT_THAT(Sent(), ElementsAre("INV|STATE"));
    std::optional<Engine::SimpleScreenMessage> message = Engine::OnscreenMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->message, "Готово|почти~да");
    EXPECT_FLOAT_EQ(message->duration, 4.0f);
}

TEST_F(ParseTest, PageEventIsEmittedWithItsDataAsItStands) {
    Bundle().Allow("VantorelUI_Emit");
    // The data holds both separators, so it has to be taken as the rest of the line and not split.
    Server(R"(INV|WEBEMIT|inv:msg|{"text":"a|b~c"})");
    std::vector<ScriptVM::RecordedCall> calls = Bundle().CallsOf("VantorelUI_Emit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, nlohmann::json::array({"inv:msg", R"({"text":"a|b~c"})"}));
}

}  // namespace
}  // namespace Inventory
