// The choice of a character and what follows it: the greeting, the look state, the quiet window
// over the game's notices, the story guard, and the deletion's two presses.
#include <string>
#include <vector>

#include "platform/engine/ink_controllers.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/session_state.h"
#include "platform/engine/stat_pools.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// Feeds server answers for a chosen, created or listed character into the character system and
// watches what changes around it in the game. Most checks come in pairs, one just before a delay
// runs out and one just after, so the step lengths are part of what is tested. The notice queue
// and the tracked quest are probes: a test pushes or tracks something itself, then looks whether
// the system held it back or took it away.
class CharacterPlay : public CharacterSuite {
protected:
    Object Queue() { return Engine::MakeInkController("ItemsNotificationQueue", Engine::MakeHandle<Engine::InkCompoundWidget>()); }
    // Pushes one notice of each kind; the number the queue showed.
    int32_t PushNotices(const Object& queue) {
        Bundle().CallMethodVoid(queue, "PushCurrencyNotification", int32_t{50}, uint32_t{150});
        Bundle().CallMethodVoid(queue, "PushItemNotification", Engine::ItemID{}, Engine::CName("Rare"));
        Bundle().CallMethod<bool>(queue, "OnCharacterProficiencyUpdated", Object());
        return Bundle().CallMethod<int32_t>(queue, "GetShownNotices");
    }
    void Track() { Bundle().CallGlobalVoid("Vantorel.Tests.Characters.TestTrackQuest"); }
    bool Tracked() { return Bundle().CallGlobal<bool>("Vantorel.Tests.Characters.TestQuestTracked"); }
};

TEST_F(CharacterPlay, TheChosenCharacterClosesTheScreenLeavesTheStageAndIsGreeted) {
    OpenScreen();
    Server("SELECTED|4|Ann|Lee|f|||0|texas|12");
    EXPECT_TRUE(Ask("IsPlaying"));
    Step(0.1);
    EXPECT_FALSE(ScreenShown());
    EXPECT_FALSE(Ask("IsOnStage"));
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, "Добро пожаловать в Найт-Сити, Ann Lee");
    EXPECT_FLOAT_EQ(Message()->duration, 5.0f);
    ForgetCalls();
    SpawnPlayer();
    // Twenty seconds cover both the screen's opening 1.5 s after a spawn and the watchdog's 15 s,
    // so neither can still be pending.
    Step(20);
    EXPECT_TRUE(Sent().empty()) << "no screen opens once a character plays";
    EXPECT_FALSE(ScreenShown());
}

TEST_F(CharacterPlay, EachSpawnRestoresAVolumeLeftAtZeroFifteenSecondsLater) {
    for (bool playing : {false, true}) {
        if (playing) Server("SELECTED|4|Ann|Lee|f|||0");
        Engine::SetMasterVolume(0);
        SpawnPlayer();
        // 14.9 s and then 0.15 s put the two checks at 14.9 and 15.05 s, on either side of the
        // fifteen second mark.
        Step(14.9);
        EXPECT_EQ(Engine::MasterVolume(), 0) << (playing ? "playing" : "choosing");
        Step(0.15);
        EXPECT_EQ(Engine::MasterVolume(), 100) << (playing ? "playing" : "choosing");
        // The player is taken away so that the next pass has a real new spawn, which starts the
        // wait again.
        Engine::RemoveLocalPlayer();
    }
}

TEST_F(CharacterPlay, LeavingTheStageStartsThePlayerWithFullHealth) {
    OpenScreen();
    const Engine::EntityID player{0x51};
    // Health is first brought down to 40 and checked there, so the 100 at the end has to come from
    // the selection.
    Bundle().CallGlobalVoid("Vantorel.Network.Managers.VantorelSetHealth", Engine::ScriptGameInstance{Engine::CurrentGameInstance()}, player,
                            40.0f);
    ASSERT_FLOAT_EQ(Engine::StatPoolPercent(player, Engine::StatPool::Health), 40.0f);
    Server("SELECTED|4|Ann|Lee|f|||0");
    EXPECT_FLOAT_EQ(Engine::StatPoolPercent(player, Engine::StatPool::Health), 100.0f);
}

TEST_F(CharacterPlay, TheLookStateFollowsTheSavedAppearance) {
    // State 1 stands for a record with no saved look, 2 for a saved look that is not going to be
    // restored, and 0 for one whose restoring is still to come.
    const struct {
        const char* record;
        bool lookRestore;
        int32_t state;
    } cases[] = {
        {"4|Ann|Lee|f|||0", false, 1},
        {"4|Ann|Lee|f||hair:0:1|0", false, 2},
        {"4|Ann|Lee|f||hair:0:1|0", true, 0},  // pending until the hidden pass restores it
    };
    for (const auto& c : cases) {
        // The state stays with the system, so each case gets a fresh fixture. The order is
        // teardown first because the framework has already run SetUp before the body and runs
        // TearDown once more after it.
        TearDown();
        SetUp();
        // The answer has to be in place before the selection arrives, as the state is read
        // straight afterwards with no time passing.
        Program("NetworkGameSystem.LookRestore", ScriptVM::Answer::Value(c.lookRestore));
        Server(std::string("SELECTED|") + c.record);
        EXPECT_EQ(Field("lookState"), c.state) << c.record << (c.lookRestore ? " restored" : "");
    }
}

TEST_F(CharacterPlay, TheGamesNoticesStayAwayForFiveSecondsAfterTheStageIsLeft) {
    Object queue = Queue();
    EXPECT_EQ(PushNotices(queue), 3) << "before any choice";
    OpenScreen();
    Server("SELECTED|4|Ann|Lee|f|||0");
    EXPECT_TRUE(Ask("IsQuiet"));
    EXPECT_EQ(PushNotices(queue), 3);
    // Checks at 4.9 and 5.05 s after the choice bracket the five seconds. The count then goes from
    // 3 to 6, as the three new notices show and the held back ones are not made up for.
    Step(4.9);
    EXPECT_EQ(PushNotices(queue), 3);
    Step(0.15);
    EXPECT_FALSE(Ask("IsQuiet"));
    EXPECT_EQ(PushNotices(queue), 6);
}

TEST_F(CharacterPlay, OutsideASessionTheNoticesShowWhateverTheCharacterSystemSays) {
    OpenScreen();
    Server("SELECTED|4|Ann|Lee|f|||0");
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    // No time has passed since the choice, so the quiet window would still hold; a new queue
    // reaching 3 means the missing session outweighs it.
    EXPECT_EQ(PushNotices(Queue()), 3);
}

TEST_F(CharacterPlay, TheStoryGuardDropsTheTrackedQuestAtHalfASecondThenEveryTwoAndAfterFifteenTicksEveryTen) {
    Server("SELECTED|4|Ann|Lee|f|||0");
    double now = 0;
    for (int tick = 1; tick <= 17; ++tick) {
        // The first fifteen ticks fall at 0.5, 2.5 and so on up to 28.5 s, then the gap grows to
        // ten seconds: tick 16 is due at 38.5 s and tick 17 at 48.5 s.
        const double due = tick <= 15 ? 0.5 + 2.0 * (tick - 1) : 28.5 + 10.0 * (tick - 15);
        // The quest is tracked again before each tick, since the tick before has dropped it and a
        // further drop could not be seen.
        Track();
        // Moves to 0.1 s before the tick, counted from where the last pass stopped. For tick 2
        // that is 2.5 - 0.1 - 0.6, a step of 1.8 s.
        Step(due - 0.1 - now);
        EXPECT_TRUE(Tracked()) << "before tick " << tick;
        Step(0.2);
        now = due + 0.1;
        EXPECT_FALSE(Tracked()) << "after tick " << tick;
    }
}

TEST_F(CharacterPlay, TheStorysPassengerIsHiddenFromTheHudInASession) {
    for (bool active : {true, false}) {
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active));
        // A new root for each pass keeps the hiding done in the session from carrying over to the
        // pass without one.
        Engine::Handle<Engine::InkCompoundWidget> root = Engine::MakeHandle<Engine::InkCompoundWidget>();
        Object johnny = Engine::MakeInkController("hudJohnnyController", root);
        ASSERT_TRUE(johnny);
        Bundle().CallMethod<bool>(johnny, "OnPlayerAttach", Object());
        EXPECT_EQ(root->visible, !active) << (active ? "active" : "inactive");
    }
}

TEST_F(CharacterPlay, ADeletionIsSentOnTheSecondPressOnTheSameCharacter) {
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
    const struct {
        int32_t id;
        // Pressing 9 after 8 moves the arming to 9, so the next press on 8 is a first press again.
        // A sent deletion disarms too: the fifth press on 8 warns instead of sending. Seven
        // presses thus give DELETE|8 and DELETE|9.
        bool sent;
    } presses[] = {{8, false}, {9, false}, {8, false}, {8, true}, {8, false}, {9, false}, {9, true}};
    std::vector<std::string> expected;
    for (const auto& press : presses) {
        EXPECT_EQ(Bundle().CallMethod<bool>(System(), "RequestDelete", press.id), press.sent) << press.id;
        if (press.sent) expected.push_back("DELETE|" + std::to_string(press.id));
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Bundle().CallMethod<std::string>(System(), "DeleteWarning"), press.sent ? "" : "Удаление нельзя отменить");
        EXPECT_EQ(Text("lastError"), "") << "the warning is no error";
        EXPECT_EQ(Bundle().CallMethod<bool>(System(), "IsDeleteArmed", press.id), !press.sent);
    }
}

TEST_F(CharacterPlay, ACharacterWhoseIdWasNoNumberIsNeverDeleted) {
    Server("LIST|3~x|Ann|Lee|f||||");
    // An id that is no number becomes -1, the value passed here. The second press is the one that
    // would send if -1 could be armed.
    for (int press = 0; press < 2; ++press) EXPECT_FALSE(Bundle().CallMethod<bool>(System(), "RequestDelete", -1));
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(CharacterPlay, ACreatedCharacterIsShownWithItsPublicId) {
    // The character's own id is 12 and its public id 345, so the message shows which of the two
    // the player gets to see.
    Server("CREATED|12|Ann|Lee|f|||0|texas|345");
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, "Персонаж создан. Ваш ID: #345");
    EXPECT_FLOAT_EQ(Message()->duration, 6.0f);
    EXPECT_EQ(Describe(Bundle().CallMethod<Object>(System(), "GetShown")), "12|Ann|Lee|f|||0|texas|345|||no worn");
    // This record has six fields, one short of the seven a record needs, so the earlier message is
    // still the one on screen.
    Server("CREATED|13|Bo|Kay|m||");
    EXPECT_EQ(Message()->message, "Персонаж создан. Ваш ID: #345") << "a record that does not parse is dropped";
}

TEST_F(CharacterPlay, TheFiguresStepsRunOnThePluginsTimerAndEveryOtherOnTheGamesDelaySystem) {
    for (const char* action : {"copydress", "copymorph"}) {
        ForgetCalls();
        Bundle().CallMethodVoid(System(), "Schedule", Engine::CName(action), 0.25f);
        // The recorded call to the plugin's timer is enough here, and its second argument is the
        // delay passed on unchanged.
        auto later = Bundle().CallsOf("NetworkGameSystem.RunLater");
        ASSERT_EQ(later.size(), 1u) << action;
        EXPECT_FLOAT_EQ(later[0].arguments[1].get<float>(), 0.25f) << action;
    }
    ForgetCalls();
    Bundle().CallMethodVoid(System(), "Schedule", Engine::CName("open"), 0.25f);
    EXPECT_TRUE(Bundle().CallsOf("NetworkGameSystem.RunLater").empty());
    // The opening step logs its first failed attempt when it runs, which makes the delay visible:
    // nothing at 0.2 s, one line at 0.3 s.
    Step(0.2);
    EXPECT_TRUE(Logs().empty());
    Step(0.1);
    EXPECT_EQ(Logs(), std::vector<std::string>{"waiting for the session, the player and the popups, attempt 1"}) << "no player yet";
}

TEST_F(CharacterPlay, F9WritesWhereThePlayerStands) {
    SpawnPlayer(30);
    // 0x78 is the virtual key code of F9. The press alone does nothing; the release writes the
    // position, with one decimal in the message and three in the log.
    Engine::RaiseKeyInput(0x78, true);
    EXPECT_FALSE(Message());
    Engine::RaiseKeyInput(0x78, false);
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, "Координаты записаны в лог: 1.0 2.0 3.0");
    EXPECT_FLOAT_EQ(Message()->duration, 3.0f);
    EXPECT_EQ(Logs(), std::vector<std::string>{"player at 1.000 2.000 3.000, heading 30.0"});
}

}  // namespace
}  // namespace Characters
