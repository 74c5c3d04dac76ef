// The downed state: the vital tick that keeps the player immortal and reports a health at the
// floor, the game's own death, the server's DOWNED texts and their end, the keys while down, and
// the resurrect window after the server says the player is alive.
#include "platform/engine/blackboards.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/player_vitals.h"
#include "platform/engine/state_machines.h"
#include "tests/factions/downed_fixture.h"

namespace Factions {
namespace {

using DownedState = DownedSuite;

// Writes only the state the game shows for the player. No hit is dealt, so the tests can choose
// between dead and alive without going through a real death.
void SetVitals(Engine::Vitals vitals) {
    Engine::LocalBlackboard(DownedSuite::kPlayer, Engine::CName(Engine::kPlayerStateMachine))
        ->SetInt(Engine::CName("Vitals"), static_cast<int32_t>(vitals));
}

// The flag by which the game asks for its death menu. A resurrect has to clear it as well as the
// vitals.
bool DeathMenuWanted() {
    return Engine::LocalBlackboard(DownedSuite::kPlayer, Engine::CName(Engine::kPlayerStateMachine))->GetInt(Engine::CName("DisplayDeathMenu")) != 0;
}

TEST_F(DownedState, TheVitalTickKeepsThePlayerImmortalAndReportsAKillingHitOncePerFiveSeconds) {
    Call(Jobs(), "TestDownedStartVital");
    Wait(0.6);
    ASSERT_TRUE(Engine::HasGodMode(kPlayer, Engine::GodMode::Immortal));
    EXPECT_EQ(Engine::GodModesOf(kPlayer).front().source, Engine::CName("VantorelDowned"));
    // The hit is far above the whole health, but the immortal mode stops it at 1. That floor is
    // what the tick takes for a killing hit.
    Engine::HitLocalPlayer(500);
    EXPECT_FLOAT_EQ(Health(), 1);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Alive);
    Wait(0.5);
    EXPECT_EQ(Commands(), Lines{"/downed_self"});
    // The check comes 4.5 s after the first hit, still inside the 5 s. The next one, at 6 s, finds
    // a second report without a new hit: health that stays at the floor is enough.
    Engine::HitLocalPlayer(500);
    Wait(4.0);
    EXPECT_EQ(Commands(), Lines{"/downed_self"}) << "a second one within 5 s";
    Wait(1.5);
    EXPECT_EQ(Commands(), (Lines{"/downed_self", "/downed_self"})) << "still at the floor after 5 s";
}

TEST_F(DownedState, TheVitalTickLeavesAPlayerAloneWhoPlaysNoCharacter) {
    StopPlaying();
    Call(Jobs(), "TestDownedStartVital");
    // The tick is started twice, and with no character neither start may set the immortal mode or
    // send a report.
    Call(Jobs(), "TestDownedStartVital");
    Wait(1.0);
    EXPECT_FALSE(Engine::HasGodMode(kPlayer, Engine::GodMode::Immortal));
    // A hit of 99 instead of 500, since without the immortal mode a killing hit would set off the
    // game's own death and its report, which the next test covers.
    Engine::HitLocalPlayer(99);
    Wait(1.0);
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(DownedState, TheGamesDeathReportsOnceAndNeverShowsItsMenu) {
    // The vital tick is not started here, so nothing makes the player immortal and the hit really
    // kills.
    Engine::HitLocalPlayer(500);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Dead);
    Wait(0.5);
    EXPECT_EQ(Commands(), Lines{"/downed_self"});
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario) << "no death menu";
}

TEST_F(DownedState, TheDeathMenusLaterStepsStayClosedOnlyInASession) {
    // The run without a session is the counterpart: there both steps must open the menu, which
    // shows that the session alone keeps it closed.
    for (bool active : {true, false}) {
        Answer("VantorelMP_IsActive", active);
        Engine::RaiseScenarioMethod(Engine::CName("OnShowDeathMenu"));
        EXPECT_EQ(Engine::CurrentMenuScenario(), active ? Engine::kIdleScenario : "MenuScenario_DeathMenu") << active;
        // Back to idle before the second step, otherwise a menu opened by the first would pass for
        // one opened by the delay event.
        Engine::DropMenuScenarios();
        Engine::QueueMenuUiEvent(Engine::NewState("DeathMenuDelayEvent"));
        Wait(0.15);
        EXPECT_EQ(Engine::CurrentMenuScenario(), active ? Engine::kIdleScenario : "MenuScenario_DeathMenu") << active;
        Engine::DropMenuScenarios();
    }
}

TEST_F(DownedState, TheGamesDeathWithinTwoSecondsOfAReportSendsNothing) {
    Call(Jobs(), "TestDownedStartVital");
    Wait(0.5);
    Engine::HitLocalPlayer(500);
    Wait(0.5);
    ASSERT_EQ(Commands(), Lines{"/downed_self"});
    // Takes the immortal mode away, so the next hit kills in the game itself. That death comes
    // about half a second after the tick's report, so the two ways of noticing a down must share
    // the time of the last report.
    Call(Jobs(), "TestDownedMortal");
    Engine::HitLocalPlayer(500);
    ASSERT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Dead);
    Wait(0.5);
    EXPECT_EQ(Commands(), Lines{"/downed_self"});
}

TEST_F(DownedState, DownedTakesMovementCombatAndJumpUntilItsEnd) {
    Packet("DOWNED|120|2|0||-1|Raven|0");
    EXPECT_TRUE(IsDowned());
    for (const char* effect : {"NoMovement", "NoCombat", "NoJump"}) EXPECT_TRUE(Restricted(effect)) << effect;
    EXPECT_TRUE(InkScreen()) << "the page is not ready";
    Packet("DOWNED_END");
    EXPECT_FALSE(IsDowned());
    for (const char* effect : {"NoMovement", "NoCombat", "NoJump"}) EXPECT_FALSE(Restricted(effect)) << effect;
    EXPECT_FALSE(InkScreen());
    // E would call the medics while down. After the end it must be refused and send nothing, as
    // the empty command list confirms.
    EXPECT_FALSE(DownedKey(kE)) << "keys are the faction's again";
    EXPECT_EQ(Commands(), Lines{});
}

// An end with no down before it must not close a death screen that was never opened, nor touch the
// restrictions.
TEST_F(DownedState, AnEndWithoutADownChangesNothing) {
    Packet("DOWNED_END");
    EXPECT_FALSE(IsDowned());
    EXPECT_FALSE(Restricted("NoMovement"));
    EXPECT_EQ(Emitted("death:close"), Lines{});
}

TEST_F(DownedState, AShortDownedTextIsPaddedAndLogged) {
    // Only the seconds and the medics are given, and the rest is filled in. The down still takes
    // effect, and the pulse is 45 * 40 / 300 = 6.
    Packet("DOWNED|45|1");
    EXPECT_TRUE(IsDowned());
    EXPECT_EQ(LogLinesWith("[downed]"), 1);
    EXPECT_EQ(TextOf("pulse"), "Пульс 6   NRN.FAILURE 045");
    // The count stays at 1, so the log line marks a short text and not every DOWNED.
    Packet("DOWNED|44|1|0|||Raven|0");
    EXPECT_EQ(LogLinesWith("[downed]"), 1) << "a full text is not logged";
}

TEST_F(DownedState, KeysWhileDownCallReportAndRespawnOnlyWhenNoSecondsAreLeft) {
    struct Case {
        const char* downed;
        int32_t key;
        Lines sent;
    };
    // Enter counts only at 0 s or below, and a negative number is as good as zero. G has no use
    // while down but is still taken, so that it cannot reach the faction's own actions.
    const Case cases[] = {
        {"DOWNED|120|2|0|||Raven|0", kE, {"/downed_call"}},
        {"DOWNED|120|2|0|||Raven|0", kR, {"/downed_report"}},
        {"DOWNED|120|2|0|||Raven|0", kEnter, {}},
        {"DOWNED|0|2|0|||Raven|0", kEnter, {"/respawn_hospital"}},
        {"DOWNED|-3|2|0|||Raven|0", kEnter, {"/respawn_hospital"}},
        {"DOWNED|0|2|0|||Raven|0", kG, {}},
    };
    for (const Case& c : cases) {
        Packet(c.downed);
        // Forgets the commands of the case before, so the list below holds only what this key
        // sent.
        Bundle().Forget();
        EXPECT_TRUE(DownedKey(c.key)) << c.downed << " " << c.key << ": nothing else acts while down";
        EXPECT_EQ(Commands(), c.sent) << c.downed << " " << c.key;
    }
}

TEST_F(DownedState, KeysAreNotTakenWhileUp) {
    for (int32_t key : {kE, kR, kEnter}) EXPECT_FALSE(DownedKey(key)) << key;
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(DownedState, TheServerAliveResurrectsAPlayerTheGameHoldsDead) {
    Engine::HitLocalPlayer(500);
    Wait(0.5);
    ASSERT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Dead) << "the game's own decision keeps him dead";
    // Drops the report that the death itself sent, so the empty list at the end speaks only for
    // the time after the resurrect.
    Bundle().Forget();
    Call(Jobs(), "OnServerAlive");
    Wait(0.1);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Alive);
    EXPECT_FLOAT_EQ(Health(), 100);
    EXPECT_FALSE(DeathMenuWanted());
    EXPECT_FALSE(WantsResurrect()) << "the window closed with the resurrect";
    // He is hit again at once, and the report that would normally follow must be held back, or the
    // server would put him down again just after reviving him.
    Engine::HitLocalPlayer(500);
    Wait(0.5);
    EXPECT_EQ(Commands(), Lines{}) << "no report right after the resurrect";
}

TEST_F(DownedState, TheResurrectWindowLastsTwentySeconds) {
    // The window opens only for a player the game holds dead, so the state is set for the moment
    // of the call.
    SetVitals(Engine::Vitals::Dead);
    Call(Jobs(), "OnServerAlive");
    SetVitals(Engine::Vitals::Alive);  // the game held him no longer, so no resurrect closes the window
    EXPECT_TRUE(WantsResurrect());
    // The checks at 19.9 s and 20.1 s stand on either side of the limit.
    Wait(19.9);
    EXPECT_TRUE(WantsResurrect());
    Wait(0.2);
    EXPECT_FALSE(WantsResurrect());
}

TEST_F(DownedState, TheServerAliveOpensNoWindowWhileDownOrWhileTheGameHoldsHimAlive) {
    Call(Jobs(), "OnServerAlive");
    EXPECT_FALSE(WantsResurrect()) << "alive in the game";
    Packet("DOWNED|120|2|0|||Raven|0");
    // The vitals now meet the condition that failed above, so only the downed state can keep the
    // window shut.
    SetVitals(Engine::Vitals::Dead);
    Call(Jobs(), "OnServerAlive");
    EXPECT_FALSE(WantsResurrect()) << "down";
}

TEST_F(DownedState, TheEndOfADownTriesTheResurrect) {
    Packet("DOWNED|0|2|0|||Raven|0");
    SetVitals(Engine::Vitals::Dead);
    // No OnServerAlive is called here: the end of the down opens the window by itself. It must
    // leave the downed state first, since the window stays shut while down. The resurrect follows
    // within the next 0.1 s.
    Packet("DOWNED_END");
    EXPECT_TRUE(WantsResurrect());
    Wait(0.1);
    EXPECT_EQ(Engine::LocalPlayerVitals(), Engine::Vitals::Alive);
}

}  // namespace
}  // namespace Factions
