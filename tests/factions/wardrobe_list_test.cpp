// The server's wardrobe list: which lists count, what the page gets of them, and the checks that
// what the server calls worn really shows on the player.
#include "tests/factions/wardrobe_fixture.h"

namespace Factions {
namespace {

using Shown = std::vector<std::pair<std::string, int>>;

class WardrobeList : public WardrobeSuite {};

TEST_F(WardrobeList, ShortHeadsAndClosedListsThatDoNotAskToOpenChangeNothing) {
    PageReady(true);
    PageFocused(true);
    // The first case asks to open and has a good item, but its head lacks the tenth field, the
    // message, and is dropped whole.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"nine fields", "FWARD|1|police|Полиция|Сержант|3|1|1|1~I|" + std::string(kHelmet) + "|Head:0|1|Рядовой|0"},
        {"a bare kind", "FWARD|"},
        {"open = 0 while closed", List(false, {{kHelmet, "Head:0", 1}})},
    };
    for (const auto& c : cases) {
        // The return value tells whose text it is, not whether it was usable: a malformed list
        // still counts as handled. The kind must match in full, so "FWARDS" below is refused.
        EXPECT_TRUE(Method<bool>(Wardrobe(), "OnPacket", Engine::String(c.text))) << c.why << ": the text is the wardrobe's";
        EXPECT_EQ(Emitted("fward:open"), Lines{}) << c.why;
        EXPECT_EQ(Emitted("fward:data"), Lines{}) << c.why;
        EXPECT_EQ(Commands(), Lines{}) << c.why;
        EXPECT_FALSE(IsOpen()) << c.why;
    }
    EXPECT_FALSE(Method<bool>(Wardrobe(), "OnPacket", Engine::String("FWARDS|1"))) << "another kind";
}

TEST_F(WardrobeList, AListAskingToOpenWithoutThePageIssuesTheRanksSetInstead) {
    Packet(List(true, {{kHelmet, "Head:0", 0}}));
    // With no page to show the list, the player still gets a uniform, through the command for the
    // rank's set.
    EXPECT_EQ(Commands(), Lines{"/fw rank"});
    EXPECT_EQ(Emitted("fward:open"), Lines{});
    EXPECT_FALSE(IsOpen());
}

TEST_F(WardrobeList, ThePageGetsTheListWithLocalizedNamesAreasAndSetsAndTextsThatStayText) {
    // The list calls the helmet worn (1). Unless the slot really shows it, the page would get
    // state 3 instead.
    Wear("Head", kHelmet);
    PageReady(true);
    PageFocused(true);
    Packet("FWARD|1|gang\"x|Банда \"Кобры\"\\|Босс|7|0|0|0|Склад закрыт~I|" + std::string(kHelmet) + "|Head:0|1|Рядовой|1~I|" +
           kBoots + "|Feet:1|5|Капитан|2~I|short~S|Смена|3~S|Ночь|2~L|1");
    nlohmann::json page = Last("fward:open");
    ASSERT_TRUE(page.is_object());
    const nlohmann::json expected = {
        {"fid", "gang\"x"}, {"faction", "Банда \"Кобры\"\\"}, {"rank", "Босс"}, {"rankN", 7}, {"locker", false}, {"gov", false}, {"ok", false},
        {"msg", "Склад закрыт"},
        {"items", {{{"id", kHelmet}, {"name", "Шлем патрульного"}, {"slot", "Head:0"}, {"area", "Head"}, {"min", 1}, {"minName", "Рядовой"}, {"st", 1}},
                   {{"id", kBoots}, {"name", kBoots}, {"slot", "Feet:1"}, {"area", "Feet"}, {"min", 5}, {"minName", "Капитан"}, {"st", 2}}}},
        {"sets", {{{"name", "Смена"}, {"n", 3}}, {{"name", "Ночь"}, {"n", 2}}}},
        {"last", 1},
    };
    EXPECT_EQ(page, expected);

    // The head's flags and the message "-" as the server writes them for a governmental locker.
    Packet(List(true, {}));
    nlohmann::json next = Last("fward:data");
    EXPECT_EQ(next.at("locker"), true);
    EXPECT_EQ(next.at("gov"), true);
    EXPECT_EQ(next.at("ok"), true);
    EXPECT_EQ(next.at("msg"), "");
    EXPECT_EQ(next.at("rankN"), 3);
    EXPECT_EQ(Emitted("fward:open").size(), 1u) << "an open window gets data";
}

TEST_F(WardrobeList, ItemsTheGameDidNotPutOnFailAfterTheFourthCheckWithTheirNames) {
    Wear("Feet", kBoots);
    // Helmet and jacket are called worn but show nowhere, so they turn to 3, being put on. The
    // boots really show and stay 1; the cap's 0 makes no such claim and is left alone.
    OpenWith({{kHelmet, "Head:0", 1}, {kJacket, "OuterChest:0", 1}, {kBoots, "Feet:0", 1}, {"Items.Test_Cap", "Head:1", 0}});
    EXPECT_EQ(States(), (Shown{{kHelmet, 3}, {kJacket, 3}, {kBoots, 1}, {"Items.Test_Cap", 0}}));
    // The third check is due at 2.1 s and the fourth at 2.8 s, so 2.45 s falls between them.
    Wait(2.45);  // three checks 0.7 s apart, each a frame late at most
    EXPECT_EQ(Emitted("fward:data").size(), 3u);
    EXPECT_EQ(States(), (Shown{{kHelmet, 3}, {kJacket, 3}, {kBoots, 1}, {"Items.Test_Cap", 0}})) << "still being put on";
    EXPECT_EQ(Last("fward:data").at("ok"), true);

    // Now at 3.15 s, past the fourth check, which turns 3 into 4 and clears "ok".
    Wait(0.7);
    EXPECT_EQ(Emitted("fward:data").size(), 4u);
    EXPECT_EQ(States(), (Shown{{kHelmet, 4}, {kJacket, 4}, {kBoots, 1}, {"Items.Test_Cap", 0}}));
    EXPECT_EQ(Last("fward:data").at("ok"), false);
    EXPECT_EQ(Last("fward:data").at("msg"), "Выдано, но на персонаже не появилось: Шлем патрульного, Куртка патрульного");
    Wait(2.0);
    EXPECT_EQ(Emitted("fward:data").size(), 4u) << "no fifth check";
}

TEST_F(WardrobeList, AnItemThatShowsBetweenChecksIsWornAndTheChecksEnd) {
    OpenWith({{kHelmet, "Head:0", 1}});
    Wait(0.8);
    EXPECT_EQ(States(), (Shown{{kHelmet, 3}}));
    // Put on at 0.8 s, after the first check at 0.7 s. The wait to 1.7 s takes in the second at
    // 1.4 s, but not a third at 2.1 s.
    Wear("Head", kHelmet);
    Wait(0.9);
    EXPECT_EQ(States(), (Shown{{kHelmet, 1}}));
    EXPECT_EQ(Last("fward:data").at("ok"), true);
    // Runs well past the time of a fourth check; the count stays at one event for each of the two
    // checks made.
    Wait(3.0);
    EXPECT_EQ(Emitted("fward:data").size(), 2u);
}

TEST_F(WardrobeList, ANewerListCancelsTheChecksOfTheOlderOne) {
    OpenWith({{kHelmet, "Head:0", 1}});
    Wait(0.8);
    ASSERT_EQ(Emitted("fward:data").size(), 1u);
    // The new list has the helmet at 0, so it starts no checks of its own. A leftover check of the
    // older list would show up as a third event or a changed state.
    Packet(List(true, {{kHelmet, "Head:0", 0}}));
    Wait(3.0);
    EXPECT_EQ(Emitted("fward:data").size(), 2u) << "only the newer list itself";
    EXPECT_EQ(States(), (Shown{{kHelmet, 0}}));
    EXPECT_EQ(Last("fward:data").at("ok"), true);
}

TEST_F(WardrobeList, AClosedWindowIsCheckedNoMore) {
    OpenWith({{kHelmet, "Head:0", 1}});
    Web("fward:close", "");
    // Long enough for all four checks, the first of which would have sent data after 0.7 s.
    Wait(3.0);
    EXPECT_EQ(Emitted("fward:data"), Lines{});
}

}  // namespace
}  // namespace Factions
