// The F hint of the world tick: the faction's spots by kind, duty and faction type, the faction's
// computers in its zone, and when it goes.
#include "tests/factions/jobs_fixture.h"

#include "platform/engine/camera_system.h"
#include "platform/engine/targeting_system.h"
#include "platform/engine/terminals.h"
#include "platform/engine/world.h"

namespace Factions {
namespace {

class JobsHint : public JobsSuite {
protected:
    // Stands y metres straight ahead of the player at the origin. The id stays 0x900, which is how
    // a later pass can remove it.
    void Computer(float y, Engine::TerminalKind kind = Engine::TerminalKind::Computer) {
        Engine::PlaceTerminal(Engine::EntityID{0x900}, kind, {0, y, 1.2f, 1}, {0.5f, 0.3f, 0.5f, 0});
    }
};

// The rows run in one game without a reset, so each row's texts have to replace the last row's.
// Rows with an empty hint mostly follow one that showed a hint, and so also check that it goes
// away. The last two fail on the spot itself: one belongs to faction 13, the other lies 2.6 m off,
// while the spots that do show are at most 2 m away.
TEST_F(JobsHint, ASpotShowsItsActionByKindDutyAndFaction) {
    struct Case {
        const char* duty;
        const char* spot;
        const char* hint;
    } cases[] = {
        {"DUTY|12|police|0|NCPD|Офицер|gov", "S|12|locker|1|0|0|Участок", "locker|Заступить на смену|Участок"},
        {"DUTY|12|police|1|NCPD|Офицер|gov", "S|12|locker|1|0|0|Участок", "wardrobe|Открыть шкафчик|Участок"},
        {"DUTY|12|valentinos|0|Valentinos|Боец|gang", "S|12|locker|1|0|0|Гараж", "locker|Открыть шкафчик Valentinos|Гараж"},
        {"DUTY|12|police|1|NCPD|Офицер|gov", "S|12|wardrobe|0|1|0|Гардероб", "wardrobe|Открыть гардероб|Гардероб"},
        {"DUTY|12|police|0|NCPD|Офицер|gov", "S|12|wardrobe|0|1|0|Гардероб", ""},
        {"DUTY|12|valentinos|0|Valentinos|Боец|gang", "S|12|stash|0|-2|0|Касса", "stash|Открыть общак|Касса"},
        {"DUTY|12|police|1|NCPD|Офицер|gov", "S|12|armory|2|0|0|Оружейная", "armory|Получить служебное оружие|Оружейная"},
        {"DUTY|12|police|0|NCPD|Офицер|gov", "S|12|armory|2|0|0|Оружейная", ""},
        {"DUTY|12|police|1|NCPD|Офицер|gov", "S|12|desk|0|2|0|Стойка", "terminal|Открыть MDT|Стойка"},
        {"DUTY|12|medic|1|TT|Медик|gov", "S|12|desk|0|2|0|Стойка", "terminal|Терминал диспетчера|Стойка"},
        {"DUTY|12|police|1|NCPD|Офицер|gov", "S|12|hq|0|1|0|Штаб", ""},
        {"DUTY|12|police|0|NCPD|Офицер|gov", "S|13|locker|1|0|0|Чужой", ""},
        {"DUTY|12|police|0|NCPD|Офицер|gov", "S|12|locker|0|2.6|0|Далеко", ""},
    };
    for (const Case& c : cases) {
        // The spots come before the faction, so in the first row the scripts must keep them until
        // DUTY says whose they are.
        Packet(std::string("JOBPTS~") + c.spot);
        Packet(c.duty);
        LetTickLook();
        EXPECT_EQ(Hint(), c.hint) << c.duty << " at " << c.spot;
    }
}

TEST_F(JobsHint, TheNearestUsableSpotWins) {
    // The armory is 0.5 m away and the locker 2 m. Off duty the armory does not count, so
    // usability has to be checked before distance: picking the nearest first would leave no hint
    // here.
    Packet("JOBPTS~S|12|armory|0.5|0|0|Оружейная~S|12|locker|2|0|0|Шкаф");
    Packet("DUTY|12|police|0|NCPD|Офицер|gov");
    LetTickLook();
    EXPECT_EQ(Hint(), "locker|Заступить на смену|Шкаф") << "the armory needs duty";
}

TEST_F(JobsHint, AnOfficerLookingAtAComputerInTheZoneGetsTheTerminal) {
    // A zone of 40 m for faction 12 around the origin, where the player stands; no spot is sent,
    // so the hint can come from the computer alone.
    Packet("JOBPTS~Z|12|0|0|0|40");
    PoliceOnDuty();
    Computer(3);
    LetTickLook();
    EXPECT_EQ(Hint(), "terminal|Открыть MDT|NCPD · служебный компьютер");
    Engine::SetCameraForward({1, 0, 0, 0});
    LetTickLook();
    EXPECT_EQ(Hint(), "") << "looking away";
    // Looks back before the object changes, so that its kind is the one difference from the first
    // look.
    Engine::SetCameraForward({0, 1, 0, 0});
    Computer(3, Engine::TerminalKind::Terminal);
    LetTickLook();
    EXPECT_EQ(Hint(), "terminal|Открыть MDT|NCPD · служебный компьютер") << "a terminal serves too";
}

// Each row breaks one condition of the setup that gives the hint in the test above: the computer 3
// m ahead, the zone of faction 12 around the player, and duty. The zone at 100, 100 is about 141 m
// away, well over its 40 m.
TEST_F(JobsHint, NoComputerHintFarAwayOutsideTheZoneOffDutyOrAtAnotherObject) {
    struct Case {
        const char* name;
        const char* points;
        const char* duty;
        float y;
        bool computer;
    } cases[] = {
        {"farther than 3.5 m", "JOBPTS~Z|12|0|0|0|40", "DUTY|12|police|1|NCPD|Офицер|gov", 4.0f, true},
        {"outside the zone", "JOBPTS~Z|12|100|100|0|40", "DUTY|12|police|1|NCPD|Офицер|gov", 3.0f, true},
        {"another faction's zone", "JOBPTS~Z|13|0|0|0|40", "DUTY|12|police|1|NCPD|Офицер|gov", 3.0f, true},
        {"off duty", "JOBPTS~Z|12|0|0|0|40", "DUTY|12|police|0|NCPD|Офицер|gov", 3.0f, true},
        {"no computer", "JOBPTS~Z|12|0|0|0|40", "DUTY|12|police|1|NCPD|Офицер|gov", 3.0f, false},
    };
    for (const Case& c : cases) {
        // Clears whichever object the last row left, so that a computer from an earlier row cannot
        // stand in the way of this one.
        Engine::RemoveWorldEntity(Engine::EntityID{0x900});
        Engine::RemoveWorldEntity(Engine::EntityID{0x901});
        if (c.computer) {
            Computer(c.y);
        } else {
            // The plain object gets the computer's place and box, so the player looks at it just
            // the same and only its kind differs.
            Engine::AddWorldEntity(Engine::EntityID{0x901}, {0, c.y, 1.2f, 1});
            Engine::SetLookAtBox(Engine::EntityID{0x901}, {0.5f, 0.3f, 0.5f, 0});
        }
        Packet(c.points);
        Packet(c.duty);
        LetTickLook();
        EXPECT_EQ(Hint(), "") << c.name;
    }
}

// Between the steps the hint has to come back, or the next empty hint would prove nothing about
// its own cause.
TEST_F(JobsHint, TheHintGoesWhileBusyAndWithTheFaction) {
    Packet("JOBPTS~S|12|locker|1|0|0|Участок");
    Packet("DUTY|12|police|0|NCPD|Офицер|gov");
    LetTickLook();
    ASSERT_NE(Hint(), "");
    StopPlaying();
    LetTickLook();
    EXPECT_EQ(Hint(), "") << "no character playing";
    // Neither the spot nor the faction is sent again: both must outlast the pause in playing for
    // the hint to return.
    Call(System("Vantorel.Characters.VantorelCharacterSystem"), "TestPlay", Engine::String("Ann"), Engine::String("Lee"), int32_t{42});
    LetTickLook();
    ASSERT_NE(Hint(), "");
    PageReady(true);
    PageFocused(true);
    Call(Jobs(), "OpenMdt");
    LetTickLook();
    EXPECT_EQ(Hint(), "") << "a terminal is open";
    // What the page reports when its terminal closes; the scripts count the terminal as open until
    // then.
    Call(Jobs(), "OnWeb", Engine::String("mdt:close"), Engine::String(""));
    LetTickLook();
    ASSERT_NE(Hint(), "");
    Packet("DUTY||none|0");
    LetTickLook();
    EXPECT_EQ(Hint(), "") << "no faction";
}

}  // namespace
}  // namespace Factions
