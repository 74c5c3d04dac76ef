// Opening the character screen after the spawn: the waits for the session, the player and the
// popups, the watchdog, and autoplay.
#include <string>
#include <vector>

#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// Follows the character screen from the spawn to its opening, and what happens when a part of that
// does not come. A spawn starts timed attempts that need the session and the popups; an opened
// screen asks for the list and has the watchdog running beside it. Autoplay joins in when a list
// arrives while the screen is there. The tests step the clock to just before and just after each
// limit, then compare the lines sent, the log and the message.
const char* const kWatchdogMessage = "Экран персонажа не открылся. Перезайдите на сервер, если не видите себя в городе";

class CharacterScreen : public CharacterSuite {
protected:
    // Keeps the choices out of everything sent, so the LIST requests that opening a screen makes
    // do not disturb the comparison.
    std::vector<std::string> Selects() {
        std::vector<std::string> selects;
        for (const std::string& text : Sent()) {
            if (text.starts_with("SELECT|")) selects.push_back(text);
        }
        return selects;
    }
};

TEST_F(CharacterScreen, TheScreenOpensOneAndAHalfSecondsAfterTheSpawnAndAsksForTheList) {
    SpawnPlayer();
    // 1.45 and 1.55 s are the two sides of the one and a half second wait.
    Step(1.45);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(ScreenShown());
    Step(0.1);
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"});
    EXPECT_TRUE(Ask("IsOnStage"));
    EXPECT_TRUE(Logs().empty());
}

TEST_F(CharacterScreen, OutsideASessionTheSpawnOpensNothingAndF9IsNotHeard) {
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    // The session's answer is changed before the fresh start, so whatever is decided at the start
    // already sees it. The connection is then set up, which leaves the missing session as the
    // reason that nothing opens.
    Bundle().Fresh();
    Bundle().SetConnected(true);
    SpawnPlayer();
    Engine::RaiseKeyInput(0x78, true);
    Engine::RaiseKeyInput(0x78, false);
    Step(20);
    EXPECT_FALSE(ScreenShown());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Logs().empty());
    EXPECT_FALSE(Message());
}

TEST_F(CharacterScreen, WithoutTheSessionTheWaitIsLoggedEveryTenAttemptsAndGivenUpAfterAHundredAndTwenty) {
    Bundle().SetConnected(false);
    SpawnPlayer();
    // The first attempt is at 1.5 s and 119 more follow every half second, so the last falls at 61
    // s; the extra 0.1 s lets it run.
    Step(1.5 + 0.5 * 119 + 0.1);
    std::vector<std::string> expected;
    // Attempts 1, 11, 21 and so on up to 111 are logged, twelve lines before the one about giving
    // up.
    for (int attempt = 1; attempt <= 111; attempt += 10) {
        expected.push_back("waiting for the session, the player and the popups, attempt " + std::to_string(attempt));
    }
    expected.push_back("gave up waiting, no character screen");
    EXPECT_EQ(Logs(), expected);
    ForgetCalls();
    // The missing piece arrives after the end of the waiting, which would open the screen if
    // attempts were still running.
    Bundle().SetConnected(true);
    Step(5);
    EXPECT_TRUE(Logs().empty()) << "no attempt after giving up";
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(ScreenShown());
}

TEST_F(CharacterScreen, EachMissingPieceIsWaitedForAndTheScreenOpensOnceAllAreThere) {
    const struct {
        const char* missing;
        // Plain function pointers hold lambdas without a capture, so the fixture is handed in as
        // an argument.
        void (*take)(CharacterScreen&);
        void (*give)(CharacterScreen&);
    } cases[] = {
        {"session", [](CharacterScreen& t) { t.Bundle().SetConnected(false); }, [](CharacterScreen& t) { t.Bundle().SetConnected(true); }},
        {"popups", [](CharacterScreen&) { Engine::SetCustomPopupManagerReady(false); },
         [](CharacterScreen&) { Engine::SetCustomPopupManagerReady(true); }},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        c.take(*this);
        SpawnPlayer();
        // 7.05 s give twelve attempts, from 1.5 s to 7.0 s, of which the first and the eleventh
        // are logged. The next one, at 7.5 s, falls within the 0.55 s stepped after the piece is
        // given back.
        Step(1.55 + 0.5 * 11);
        EXPECT_EQ(Logs().size(), 2u) << c.missing;
        EXPECT_TRUE(Sent().empty()) << c.missing;
        c.give(*this);
        Step(0.55);
        EXPECT_TRUE(ScreenShown()) << c.missing;
        EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"}) << c.missing;
    }
}

TEST_F(CharacterScreen, TheWatchdogEndsAScreenWhoseListDidNotComeWithinFifteenSeconds) {
    OpenScreen();
    Step(14.9);
    EXPECT_TRUE(ScreenShown());
    EXPECT_FALSE(Message());
    Step(0.2);
    EXPECT_FALSE(ScreenShown());
    EXPECT_FALSE(Ask("IsOnStage"));
    // The list was never answered here, so the watchdog closes the screen and shows its message
    // without choosing.
    EXPECT_TRUE(Selects().empty()) << "no character to enter with";
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, kWatchdogMessage);
    EXPECT_FLOAT_EQ(Message()->duration, 8.0f);
}

TEST_F(CharacterScreen, TheWatchdogEntersWithTheFirstCharacterWhenTheScreenIsNotShowing) {
    OpenScreen();
    // Something else closes the popup under the system.
    for (const Engine::Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) Bundle().CallMethodVoid(Object(popup), "Close");
    ASSERT_FALSE(ScreenShown());
    // The list comes while no screen shows. Having a list is thus not enough to keep the watchdog
    // away, but it gives it a character to enter with, the first one, 8.
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
    Step(14.9);
    EXPECT_TRUE(Selects().empty());
    Step(0.2);
    EXPECT_EQ(Selects(), std::vector<std::string>{"SELECT|8"});
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, kWatchdogMessage);
}

TEST_F(CharacterScreen, AShownScreenWithItsListOrAChosenCharacterKeepsTheWatchdogAway) {
    OpenScreen();
    Server("LIST|3~8|Ann|Lee|f||||");
    Step(16);
    EXPECT_TRUE(ScreenShown());
    EXPECT_TRUE(Selects().empty());
    EXPECT_FALSE(Message());
}

TEST_F(CharacterScreen, AutoplayWaitsForTheListAndTheScreenAndSelectsItsSlotOnce) {
    // The slot is a place in the list counted from 1, not an id: slot 2 picks the character with
    // id 9.
    Server("AUTOPLAY|2");
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
    EXPECT_TRUE(Selects().empty()) << "no screen yet";
    OpenScreen();
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
    EXPECT_EQ(Selects(), std::vector<std::string>{"SELECT|9"});
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
    EXPECT_EQ(Selects(), std::vector<std::string>{"SELECT|9"}) << "the slot is used";
}

TEST_F(CharacterScreen, AutoplayOfNoSlotDoesNothingAndASlotBeyondTheListIsLoggedAndDropped) {
    const struct {
        const char* line;
        std::vector<std::string> selects;
        std::vector<std::string> logs;
    } cases[] = {
        {"AUTOPLAY|0", {}, {}},
        {"AUTOPLAY|-1", {}, {}},
        {"AUTOPLAY|3", {}, {"autoplay slot 3 is beyond the list of 2, dropped"}},
        {"AUTOPLAY|x", {"SELECT|8"}, {}},
        {"AUTOPLAY|", {"SELECT|8"}, {}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        OpenScreen();
        Server(c.line);
        Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
        // This list has a third character, which slot 3 would fit. No choice follows, so the slot
        // was dropped at the first list and not kept waiting.
        Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||~10|Cy|Ray|m||||");
        EXPECT_EQ(Selects(), c.selects) << c.line;
        EXPECT_EQ(Logs(), c.logs) << c.line;
    }
}

TEST_F(CharacterScreen, AutoplayAfterAChoiceIsDropped) {
    OpenScreen();
    Server("SELECTED|8|Ann|Lee|f|||0");
    ForgetCalls();
    // Slot 1 would fit the list that follows, so the earlier choice is what keeps it from being
    // used.
    Server("AUTOPLAY|1");
    Server("LIST|3~8|Ann|Lee|f||||");
    EXPECT_TRUE(Selects().empty());
}

}  // namespace
}  // namespace Characters
