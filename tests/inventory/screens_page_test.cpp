// The inventory page's requests: each becomes its INV line for the server, and page data outside
// its fields' sets is dropped with a log line.
#include <string>
#include <vector>

#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/screens_fixture.h"

namespace InventoryScreens {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Plays the inventory page: each test raises page events with Web and compares the lines sent to
// the server, the messages sent back to the page and the log. A payload is a list of fields split
// by bars, and it is checked before it becomes an INV line. Item records and the issued stacks are
// prepared first, because choosing an equipment slot depends on them. The page must be open for an
// event to be taken.
class PageEvents : public ScreensSuite {
protected:
    void SetUp() override {
        ScreensSuite::SetUp();
        // The records cover the ways to choose a slot. The backpack and the scrap both have an
        // empty equipment area, yet one gets Backpack:0 and the other no slot, so the area alone
        // does not decide.
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Preset_Lexington"), {"Wea_Handgun", {}, "", "Weapon", "Weapon", {}});
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Cap_01"), {"Clo_Head", {}, "", "Clothing", "Head", {}});
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Backpack_Small"), {"Clo_Outfit", {}, "", "Clothing", "", {}});
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Scrap"), {"Gen_Junk", {}, "", "General", "", {}});
    }
    void TearDown() override {
        // The records are engine state that outlives the test, so they are removed here before the
        // base class takes down the rest.
        Engine::ForgetItemRecords();
        ScreensSuite::TearDown();
    }
    // Adds a stack held in the pockets; the rows vary just its id and its record.
    void Item(int32_t uid, const std::string& tdb) {
        Run("TestInvItem", uid, Engine::String(tdb), int32_t{1}, Engine::String("pockets"), int32_t{0}, Engine::String(""), 0.5f);
    }
};

TEST_F(PageEvents, EachRequestBecomesItsServerLineAndJunkIsDropped) {
    struct Case {
        const char* tab;
        const char* contKind;
        const char* event;
        const char* payload;
        std::vector<std::string> sent;  // empty: dropped with a log line
    };
    // The word "cont" stands for the open container: it becomes ground, trunk for trunk:44, but
    // player:7 with its number. In a move the fourth field is the count, where 0 passes and -3
    // does not, and the fifth is the place, where -1 passes and -2 does not. Quick slot 4 is
    // accepted, 5 and -1 are not, and 0 as the stack is accepted there although inv:unequip
    // refuses it. A surplus field is left out of the line, a missing one drops the request, and so
    // does 9999999999, which does not fit 32 bits.
    const Case cases[] = {
        {"ground", "ground", "inv:tab", "trunk", {"INV|OPEN|trunk"}},
        {"ground", "ground", "inv:tab", "player", {"INV|OPEN|player:near"}},
        {"ground", "ground", "inv:tab", "attic", {}},
        {"ground", "ground", "inv:move", "12|pockets|backpack|0|3", {"INV|MOVE|12|pockets|backpack|0|3"}},
        {"ground", "ground", "inv:move", "12|pockets|cont|0|-1", {"INV|MOVE|12|pockets|ground|0|-1", "INV|OPEN|ground"}},
        {"trunk", "trunk:44", "inv:move", "12|cont|pockets|2|5", {"INV|MOVE|12|trunk|pockets|2|5"}},
        {"player", "player:7", "inv:move", "12|backpack|cont|0|-1", {"INV|MOVE|12|backpack|player:7|0|-1"}},
        {"ground", "ground", "inv:move", "12|pockets|roof|0|1", {}},
        {"ground", "ground", "inv:move", "1x|pockets|backpack|0|1", {}},
        {"ground", "ground", "inv:move", "12|pockets|backpack|-3|1", {}},
        {"ground", "ground", "inv:move", "12|pockets|backpack|0|-2", {}},
        {"ground", "ground", "inv:move", "12|pockets|backpack|0", {}},
        {"ground", "ground", "inv:use", "12", {"INV|USE|12"}},
        {"ground", "ground", "inv:use", "12;x", {}},
        {"ground", "ground", "inv:equip", "12|Head:0", {"INV|EQUIP|12|Head:0"}},
        {"ground", "ground", "inv:equip", "12|Weapon:3", {}},
        {"ground", "ground", "inv:equip", "12|Head:0|INV", {"INV|EQUIP|12|Head:0"}},
        {"ground", "ground", "inv:unequip", "12", {"INV|UNEQUIP|12"}},
        {"ground", "ground", "inv:unequip", "0", {}},
        {"ground", "ground", "inv:quick", "4|12", {"INV|QUICK|4|12"}},
        {"ground", "ground", "inv:quick", "3|0", {"INV|QUICK|3|0"}},
        {"ground", "ground", "inv:quick", "5|12", {}},
        {"ground", "ground", "inv:quick", "-1|12", {}},
        {"ground", "ground", "inv:split", "12|3", {"INV|SPLIT|12|3"}},
        {"ground", "ground", "inv:split", "12|3.5", {}},
        {"ground", "ground", "inv:give", "12|1", {"INV|GIVE|12|1|near"}},
        {"ground", "ground", "inv:give", "12", {}},
        {"ground", "ground", "inv:drop", "12|pockets|2", {"INV|MOVE|12|pockets|ground|2|-1", "INV|OPEN|ground"}},
        {"trunk", "trunk:44", "inv:drop", "12|backpack|1", {"INV|MOVE|12|backpack|ground|1|-1"}},
        {"ground", "ground", "inv:drop", "12|cont|2", {}},
        {"ground", "ground", "inv:drop", "12|pockets|9999999999", {}},
        {"ground", "ground", "inv:explode", "12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.payload);
        Run("TestInvFresh", true);
        Run("TestInvIssue", int32_t{12}, Engine::String("Items.Junk"));
        // The container has to be known before the event, since "cont" is resolved from it. When
        // the open tab is the ground, a move onto it is followed by a new OPEN line; a drop made
        // from the trunk tab sends the move alone.
        Run("TestInvCont", Engine::String(c.contKind), Engine::String("Рядом"), 0.0f, 10.0f, false);
        Open(c.tab);
        ASSERT_EQ(Shown(), "web");
        Forget();
        Web(c.event, c.payload);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_THAT(Logs("[inv] web " + std::string(c.event) + " " + c.payload), testing::SizeIs(1)) << "every request is logged";
        // A request is either sent or dropped with exactly one line, so junk never disappears
        // without a trace in the log.
        EXPECT_EQ(Logs("[inv] dropped ").size(), c.sent.empty() ? 1u : 0u);
    }
}

TEST_F(PageEvents, AnEmptyEquipSlotIsChosenForTheItem) {
    struct Case {
        const char* name;
        const char* tdb;
        std::vector<int32_t> quick;  // the quick slots 1 to 3
        std::vector<std::string> sent;
        std::vector<std::string> messages;
    };
    // Weapons take the first free of three slots, where 0 means free: {5, 6, 0} gives Weapon:2.
    // With {5, 6, 7} none is free and the choice falls back to Weapon:0.
    const Case cases[] = {
        {"weapon, all weapon slots free", "Items.Preset_Lexington", {0, 0, 0}, {"INV|EQUIP|12|Weapon:0"}, {}},
        {"weapon, first slot held", "Items.Preset_Lexington", {5, 0, 0}, {"INV|EQUIP|12|Weapon:1"}, {}},
        {"weapon, first two held", "Items.Preset_Lexington", {5, 6, 0}, {"INV|EQUIP|12|Weapon:2"}, {}},
        {"weapon, all held", "Items.Preset_Lexington", {5, 6, 7}, {"INV|EQUIP|12|Weapon:0"}, {}},
        {"a backpack", "Items.Backpack_Small", {0, 0, 0}, {"INV|EQUIP|12|Backpack:0"}, {}},
        {"a cap", "Items.Cap_01", {0, 0, 0}, {"INV|EQUIP|12|Head:0"}, {}},
        {"junk has no slot", "Items.Scrap", {0, 0, 0}, {}, {"\"Этот предмет нельзя надеть\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("TestInvFresh", true);
        Item(12, c.tdb);
        for (int32_t i = 0; i < 3; ++i) Run("TestInvQuick", i, c.quick[static_cast<size_t>(i)]);
        Open("ground");
        Forget();
        // The empty field after the bar asks for a slot to be chosen; a named one such as Head:0
        // is taken as given.
        Web("inv:equip", "12|");
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Emits("inv:msg"), c.messages);
    }
    // The page is still open from the last row, so this request is judged by its stack id and not
    // turned away for a closed page.
    Forget();
    Web("inv:equip", "99|");
    EXPECT_THAT(Sent(), IsEmpty()) << "a stack the player does not have";
    EXPECT_THAT(Logs("[inv] dropped inv:equip"), testing::SizeIs(1));
}

TEST_F(PageEvents, NothingIsTakenWhileThePageIsClosed) {
    Web("inv:move", "12|pockets|backpack|0|3");
    Web("inv:close", "");
    EXPECT_THAT(Sent(), IsEmpty());
    // Not even the usual request line is logged, so the check for an open page comes before the
    // logging.
    EXPECT_THAT(Logs("[inv] "), IsEmpty());
}

TEST_F(PageEvents, TheServersTextsReachTheOpenPage) {
    EXPECT_FALSE(Probe<bool>("TestInvMessage", Engine::String("Слишком тяжело"))) << "no screen showed it";
    Run("TestInvOnState");
    EXPECT_THAT(Emits("inv:update"), IsEmpty());
    Open("ground");
    Forget();
    // The result tells the caller whether a screen took the text. The line break becomes a space,
    // and the page receives the text as a quoted JSON string.
    EXPECT_TRUE(Probe<bool>("TestInvMessage", Engine::String("Слишком\nтяжело")));
    EXPECT_THAT(Emits("inv:msg"), ElementsAre("\"Слишком тяжело\""));
    Run("TestInvOnState");
    Run("TestInvOnCont");
    // State and container go out as separate updates in the order of the two calls, and nothing is
    // left over from the call made while the page was closed.
    EXPECT_THAT(Emits("inv:update"), ElementsAre(Text("TestInvState"), Text("TestInvContJson")));
}

}  // namespace
}  // namespace InventoryScreens
