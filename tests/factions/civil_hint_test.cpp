// The F hint of the civil jobs: which one holds where the player stands, and what F sends.
#include "tests/factions/civil_fixture.h"

namespace Factions {
namespace {

// The fixture's player starts near the origin, so the distances below are read from there. The job
// centre and target texts give positions as x, y and z in metres.
class CivilHint : public CivilSuite {};

TEST_F(CivilHint, TheHintFollowsItsOrderOfPrecedence) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        float x, y, z;
        const char* hint;
    };
    // The limits are bracketed from both sides: the delivery holds at 6.5 m (36.5 against 30) and
    // not at 7.5 m. A bag is measured across and in height apart, so 3 m across with 5.5 m of
    // height holds, while 4.5 m across on the level does not.
    const std::vector<Case> cases = {
        {"an offer before the job centre", {"CIVOFFER|300|Джонни", "CIVJOB|courier|1|0|3|0|Посылка|0|"}, 0, 0, 0,
         "/civ yes|Оплатить ремонт €$ 300|Механик Джонни"},
        {"the job centre before the pickup", {"CIVJOB|courier|1|0|3|0|Посылка|0|"}, 0, 0, 0, "open|Центр занятости|Центр занятости Уотсон"},
        {"the pickup", {"CIVJOB|courier|1|0|30|0|Посылка|0|"}, 0, 24, 0, "/civ pickup|Забрать заказ|Посылка"},
        {"the delivery", {"CIVJOB|courier|2|0|30|0|Клиент|0|"}, 0, 36.5f, 0, "/civ deliver|Отдать заказ клиенту|Клиент"},
        {"too far from the delivery", {"CIVJOB|courier|2|0|30|0|Клиент|0|"}, 0, 37.5f, 0, ""},
        {"a courier without an order", {"CIVJOB|courier|0|0|30|0||0|"}, 0, 30, 0, ""},
        {"a bag below", {"CIVBAGS~20|40|0", "CIVJOB|trash|1|90|90|0|Мешки|0|"}, 23, 40, 5.5f, "/civ bag|Поднять мешок мусора|Мешки"},
        {"a bag too far across", {"CIVBAGS~20|40|0", "CIVJOB|trash|1|90|90|0|Мешки|0|"}, 24.5f, 40, 0, ""},
        {"a bag too far down", {"CIVBAGS~20|40|0", "CIVJOB|trash|1|90|90|0|Мешки|0|"}, 20, 40, 6.5f, ""},
        {"the collection point", {"CIVJOB|trash|2|90|90|0|Сдайте|0|"}, 90, 81, 0, "/civ dump|Сдать мусор|Точка сбора"},
        {"a mechanic has no spot", {"CIVJOB|mechanic|0|90|90|0||0|"}, 90, 90, 0, ""},
    };
    // Two metres from the origin, so in the first two cases the centre competes with a pickup 3 m
    // away. The other cases stand far enough off to leave it out.
    JobCentre(0, 2);
    for (const Case& c : cases) {
        for (const std::string& text : c.texts) Packet(text);
        MovePlayer(c.x, c.y, c.z);
        Settle();
        EXPECT_EQ(Hint(), c.hint) << c.name;
        // The cases share one game, so each must take its offer, bags and job away again. An offer
        // left over would outrank the hints of the cases after it.
        for (const char* reset : {"CIVOFFER|0|", "CIVBAGS~", "CIVJOB||0|0|0|0||0|"}) Packet(reset);
    }
}

// The third press comes 0.55 s after the first but only 0.25 s after the second, so it also shows
// that a swallowed press does not start the half second anew.
TEST_F(CivilHint, TwoPressesWithinHalfASecondSendOneCommand) {
    Packet("CIVJOB|courier|1|0|3|0|Посылка|0|");
    Settle();
    ASSERT_EQ(Hint(), "/civ pickup|Забрать заказ|Посылка");
    Key(kF);
    Wait(0.3);
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/civ pickup"});
    Wait(0.25);
    Key(kF);
    EXPECT_EQ(Commands(), (Lines{"/civ pickup", "/civ pickup"}));
}

TEST_F(CivilHint, FDoesNothingWithoutAHintOrACharacter) {
    Packet("CIVJOB|courier|1|0|30|0|Посылка|0|");
    Settle();
    Key(kF);
    EXPECT_EQ(Commands(), Lines{}) << "no hint";
    // One metre from the pickup, where a hint would hold for a player with a character. Without
    // this step the empty hint below would prove nothing.
    MovePlayer(0, 29);
    Settle();
    StopPlaying();
    Wait(1.1);
    EXPECT_EQ(Hint(), "") << "the hint goes with the character";
    EXPECT_TRUE(Plate().empty()) << "and the tracker";
    Key(kF);
    EXPECT_EQ(Commands(), Lines{});
}

// No server text comes between the press and the checks, so the press itself must drop the offer.
TEST_F(CivilHint, PayingTheOfferClearsIt) {
    Packet("CIVOFFER|300|Джонни");
    Settle();
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/civ yes"});
    EXPECT_FALSE(Method<bool>(Civil(), "OfferActive"));
    EXPECT_EQ(Hint(), "");
}

// The hint's command here is the word open and no slash command, so F has to send /civ instead of
// the hint's first part.
TEST_F(CivilHint, AtTheJobCentreFAsksForNewsAndOpensTheJobPage) {
    JobCentre(3, 0);
    Packet("CIVJOB||0|0|0|0||0|");
    Settle();
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/civ"});
}

}  // namespace
}  // namespace Factions
