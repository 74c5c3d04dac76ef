// The engine's script systems with the machine: scriptable systems attached with the game
// instance and found through the container, the delay system's timers on the engine's clock.
#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_systems.h"
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// The engine's API as the scripts declare it (the same shapes as the game's declaration files).
const char* kApi = R"~(
public native struct GameInstance {
  public static native func GetScriptableSystemsContainer(self: GameInstance) -> ref<ScriptableSystemsContainer>;
  public static native func GetDelaySystem(self: GameInstance) -> ref<DelaySystem>;
}
public native class PlayerAttachRequest extends IScriptable {}
public native class ScriptableSystem extends IScriptable {
  private func OnAttach() {}
  private func OnDetach() {}
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {}
  public final native func GetGameInstance() -> GameInstance;
}
public native class ScriptableSystemsContainer extends IScriptable {
  public final native func Get(systemName: CName) -> ref<ScriptableSystem>;
}
public native struct DelayID {}
public native class DelayCallback extends IScriptable {
  public func Call() {}
}
public native class IGameSystem extends IScriptable {}
public native class DelaySystem extends IGameSystem {
  public final native func DelayCallback(callback: ref<DelayCallback>, delay: Float, isAffectedByTimeDilation: Bool) -> DelayID;
  public final native func CancelCallback(id: DelayID);
}
public static native func GetGameInstance() -> GameInstance;
public static native func Note(text: String);
)~";

// Ticker arms two callbacks while it attaches. Tick arms itself again in each Call, so it keeps
// firing every 0.1 seconds as long as frames advance the clock. Never is cancelled in the same
// OnAttach, before any time can pass, and would set cancelledRan if it ran after all. NotMade is
// abstract, so its note must not turn up.
const char* kSystems = R"~(
module Test.Systems

public class Ticker extends ScriptableSystem {
  let ticks: Int32;
  let cancelledRan: Bool;
  let players: Int32;

  private func OnAttach() {
    Note("attach ticker");
    let delays = GameInstance.GetDelaySystem(this.GetGameInstance());
    let tick = new Tick();
    tick.owner = this;
    delays.DelayCallback(tick, 0.1, false);
    let never = new Never();
    never.owner = this;
    let id = delays.DelayCallback(never, 0.05, false);
    delays.CancelCallback(id);
  }
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) { this.players += 1; }
  private func OnDetach() { Note("detach ticker"); }

  public static func Get(game: GameInstance) -> ref<Ticker> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Test.Systems.Ticker") as Ticker;
  }
}

public class Another extends ScriptableSystem {
  private func OnAttach() { Note("attach another"); }
}

public abstract class NotMade extends ScriptableSystem {
  private func OnAttach() { Note("attach abstract"); }
}

public class Tick extends DelayCallback {
  let owner: wref<Ticker>;
  public func Call() {
    this.owner.ticks += 1;
    GameInstance.GetDelaySystem(this.owner.GetGameInstance()).DelayCallback(this, 0.1, false);
  }
}

public class Never extends DelayCallback {
  let owner: wref<Ticker>;
  public func Call() { this.owner.cancelledRan = true; }
}

public func Ticks() -> Int32 { return Ticker.Get(GetGameInstance()).ticks; }
public func CancelledRan() -> Bool { return Ticker.Get(GetGameInstance()).cancelledRan; }
public func Players() -> Int32 { return Ticker.Get(GetGameInstance()).players; }
public func FindsUnknown() -> Bool {
  return IsDefined(GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Test.Systems.Nobody"));
}
)~";

// Each test begins with the scripts loaded and the game instance just made: the notes of OnAttach
// are already written and Tick is armed, but no frame has run.
class SystemsTest : public Testing::ScriptMachineTest {
protected:
    void SetUp() override {
        Engine::StartEngine();
        // Loaded before the game instance is made, because the scriptable systems are attached
        // with it. If the assertion fails, SetUp ends there and the test body is skipped, while
        // TearDown still runs.
        LoadReport report = Load({{"r6/scripts/api.reds", kApi, false}, {"r6/scripts/systems.reds", kSystems, false}});
        ASSERT_EQ(report.leftOut, 0u) << Errors();
        Engine::CreateGameInstance();
    }
    void TearDown() override {
        // The engine can still hold the armed Tick, so it is stopped before the fixture's own
        // teardown.
        Engine::StopEngine();
        ScriptMachineTest::TearDown();
    }
};

// Ticker is declared before Another in the script, so the expected notes can only come from
// ordering by name.
TEST_F(SystemsTest, EveryNonAbstractScriptableSystemAttachesInFullNameOrderAndGetFindsIt) {
    EXPECT_EQ(Notes(), (std::vector<std::string>{"attach another", "attach ticker"}));
    EXPECT_TRUE(Engine::FindScriptableSystem(Engine::CName("Test.Systems.Ticker")));
    EXPECT_FALSE(Engine::FindScriptableSystem(Engine::CName("Test.Systems.NotMade")));
    EXPECT_FALSE(Call<bool>("Test.Systems.FindsUnknown"));
    // Still 0, as no frame has run since Tick was armed.
    EXPECT_EQ(Call<int32_t>("Test.Systems.Ticks"), 0) << "found through the container";

    EXPECT_EQ(Call<int32_t>("Test.Systems.Players"), 0);
    Engine::SpawnLocalPlayer({1}, {0, 0, 0, 1});
    EXPECT_EQ(Call<int32_t>("Test.Systems.Players"), 1);

    Engine::DestroyGameInstance();
    // Another has no OnDetach of its own, so this is the last note whichever system is detached
    // first.
    EXPECT_EQ(Notes().back(), "detach ticker");
    EXPECT_EQ(Errors(), "");
}

TEST_F(SystemsTest, ATimerRearmingEveryTenthOfASecondFiresAHundredTimesInTenSeconds) {
    // 200 frames of 0.05 make 10 seconds, and every second frame reaches the next 0.1, which gives
    // 100 firings. Neither number is exact in binary, so a due time may be met a frame early or
    // late; hence the tolerance of 1.
    for (int frame = 0; frame < 200; ++frame) Engine::BeginFrame(0.05);
    EXPECT_NEAR(Call<int32_t>("Test.Systems.Ticks"), 100, 1);
    // Its 0.05 would have been up in the first frames, so 10 seconds leave it ample time to show.
    EXPECT_FALSE(Call<bool>("Test.Systems.CancelledRan")) << "a cancelled callback never runs";
    EXPECT_EQ(Errors(), "");
}

TEST_F(SystemsTest, ACallbackArmedWhileCallbacksRunWaitsForTheNextFrame) {
    // Armed at 0 with 0.1: due at the frame that reaches 0.1, re-armed there for 0.2.
    Engine::BeginFrame(0.1);
    EXPECT_EQ(Call<int32_t>("Test.Systems.Ticks"), 1);
    // A frame of no length leaves the clock at 0.1, short of the 0.2 the callback now waits for.
    Engine::BeginFrame(0.0);
    EXPECT_EQ(Call<int32_t>("Test.Systems.Ticks"), 1) << "the re-armed one is not due yet";
    // The clock goes to 1.1, far past 0.2. The callback fires once and is armed again from 1.1,
    // for 1.2; the tenths skipped in between aren't made up.
    Engine::BeginFrame(1.0);
    EXPECT_EQ(Call<int32_t>("Test.Systems.Ticks"), 2) << "one firing per frame, however late";
    // Were the new delay counted from the old due time, 0.3 would be long past and this frame
    // would raise the count to 3.
    Engine::BeginFrame(0.0);
    EXPECT_EQ(Call<int32_t>("Test.Systems.Ticks"), 2);
}

}  // namespace
}  // namespace ScriptVM
