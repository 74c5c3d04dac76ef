// The session's clock: the game's time of day set to Moscow's from the plug-in's function, found
// at run time, on the player's arrival and every 10 s; left alone by an older plug-in.
#include <cstdint>

#include "platform/engine/function.h"
#include "platform/engine/game_time.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

// The tests set the game's clock, then call the script's Sync or let frames run, and compare the
// game's seconds exactly. Moscow's time reaches the scripts through a native function registered
// by name, which reads one shared variable, so a test can change the time without registering
// again. Without that function, or outside a session, the clock runs on at one second per
// simulated second.
constexpr double kDay = 86400;
int32_t moscowSeconds = 0;

void MoscowDaySeconds(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = moscowSeconds;
}

class Clock : public WorldRules {
protected:
    // The type system outlives a test, so a function left registered would be found by the test of
    // a plug-in without it.
    void TearDown() override {
        Engine::TypeSystem::Get().UnregisterFunction(Engine::CName("VantorelMP_GetMoscowDaySeconds"));
        WorldRules::TearDown();
    }

    // The plug-in's function, as a plug-in that has it registers it.
    static void GiveThePluginItsClock() {
        Engine::TypeSystem::Get().RegisterFunction(Engine::AddNativeFunction(Engine::FunctionKind::Global, nullptr,
                                                                            "VantorelMP_GetMoscowDaySeconds", &MoscowDaySeconds, {}, "Int32"));
    }

    void Sync() { CallMethodVoid(ClockSystem(), "Sync"); }
    Object ClockSystem() {
        return CallStatic<Object>("Vantorel.World.VantorelClockSystem", "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
    }
};

TEST_F(Clock, TheGamesTimeOfDayBecomesMoscowsTheNearerWayRound) {
    GiveThePluginItsClock();
    // The game's day is kept unless Moscow's time lies more than 43200 s behind: 600 - 85800 =
    // -85200 moves on to day 4, while 600 - 36000 = -35400 turns back within day 3, and exactly
    // -43200 stays too. A later time stays in the day: from 600 to 85800 the clock goes forward
    // 85200 s.
    const struct {
        const char* what;
        double game;  // seconds since the game's first midnight
        int32_t moscow;
        double after;
    } cases[] = {
        {"23:50 in the game at 00:10 in Moscow", 3 * kDay + 85800, 600, 4 * kDay + 600},
        {"10:00 in the game at 00:10 in Moscow", 3 * kDay + 36000, 600, 3 * kDay + 600},
        {"00:10 in the game at 23:50 in Moscow", 3 * kDay + 600, 85800, 3 * kDay + 85800},
        {"12:00 and a second ahead of Moscow's midnight", 43201, 0, kDay},
        {"12:00 ahead of Moscow's midnight", 43200, 0, 0},
    };
    for (const auto& c : cases) {
        Engine::SetGameTimeSeconds(c.game);
        moscowSeconds = c.moscow;
        Sync();
        EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), c.after) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(Clock, ItFollowsTheRealClockEveryTenSecondsOnceThePlayerArrived) {
    GiveThePluginItsClock();
    moscowSeconds = 600;
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), 600);
    Engine::SetGameTimeSeconds(5000);
    moscowSeconds = 700;
    RunFrames(9, 1.0);
    EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), 5009) << "9 s later: not yet";
    // The sync due at 10 s sets 700 and the eleventh frame adds its own second, hence 701.
    RunFrames(2, 1.0);
    EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), 701);
}

TEST_F(Clock, AnOlderPluginWithoutTheFunctionLeavesTheClockAlone) {
    // 0 is midnight, a real answer, so a missing function is told by a value outside the day.
    EXPECT_EQ(CallStatic<int32_t>("Vantorel.World.VantorelClockSystem", "MoscowDaySeconds"), -1);
    Engine::SetGameTimeSeconds(3 * kDay + 85800);
    Sync();
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    RunFrames(11, 1.0);
    EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), 3 * kDay + 85811);
    EXPECT_EQ(Errors(), "");
}

TEST_F(Clock, OutsideASessionTheClockIsTheGames) {
    GiveThePluginItsClock();
    SetActive(false);
    moscowSeconds = 600;
    Engine::SetGameTimeSeconds(5000);
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    // Eleven seconds span both the arrival and the first 10 s sync; either would leave the clock
    // far below 5011.
    RunFrames(11, 1.0);
    EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), 5011);
}

}  // namespace
}  // namespace SharedWorld
