// The world's doors, lift cars and security gates, called from scripts: who may open a door, what
// the story's lock and seal do, an automatic door and its trigger, a lift's controller as it
// attaches, a gate's lock, and the story's facts.
#include "platform/engine/doors.h"
#include "platform/engine/game_world.h"
#include "platform/engine/quest_facts.h"
#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

using Engine::DoorSettings;
using Engine::DoorState;
using Engine::DoorType;
using Engine::Handle;

// Toggle, ForceLock and ForceSeal call the controller's handlers directly, so their effect can be
// read as soon as the call returns. Release is the exception: it queues its event on the door. PS
// does the cast from Entity to Door for all of them.
const char* kDoorScript = R"~(
module Test.Doors

func PS(door: ref<Entity>) -> ref<DoorControllerPS> { return (door as Door).GetDevicePS(); }

func Toggle(door: ref<Entity>, executor: ref<Entity>) -> Bool {
  let evt = new ToggleOpen();
  evt.executor = executor as GameObject;
  return PS(door).OnToggleOpen(evt);
}

func ForceLock(door: ref<Entity>) { PS(door).OnQuestForceLock(new QuestForceLock()); }
func ForceSeal(door: ref<Entity>) { PS(door).OnQuestForceSeal(new QuestForceSeal()); }
func Authorized(door: ref<Entity>) -> Bool { return PS(door).IsUserAuthorized(GetPlayer(GetGameInstance()).GetEntityID()); }
func Release(door: ref<Entity>) { door.QueueEvent(new DoorTriggerDelayedEvent()); }

func LiftText(lift: ref<Entity>) -> String {
  let ps = (lift as LiftDevice).GetDevicePS();
  ps.SetFloorCount(3);
  ps.SetFloorAuthorized(1, true);
  return (ps.IsON() ? "on" : "off") + " floors " + IntToString(ps.GetFloorCount()) + " "
    + (ps.IsFloorAuthorized(0) ? "1" : "0") + (ps.IsFloorAuthorized(1) ? "1" : "0") + (ps.IsFloorAuthorized(3) ? "1" : "0")
    + (ps.IsPlayerAuthorized() ? " player" : " nobody");
}

func GateText() -> String {
  let gate = new SecurityGateLock();
  gate.UpdateGatePosition();
  let before = gate.IsGateOpen();
  gate.GetDevicePS().UnlockGate();
  gate.UpdateGatePosition();
  return (before ? "open" : "shut") + " then " + (gate.IsGateOpen() ? "open" : "shut");
}

func Fact(name: CName) -> Int32 { return GameInstance.GetQuestsSystem(GetGameInstance()).GetFact(name); }
func SetFact(name: CName, value: Int32) { GameInstance.GetQuestsSystem(GetGameInstance()).SetFact(name, value); }
)~";

class DoorFunctions : public GameApiScripts {
protected:
    // LoadGame comes first because it starts the game instance. The player is then spawned for
    // every test, since Authorized takes the user's id from GetPlayer and Toggle needs an
    // executor.
    void SetUp() override {
        GameApiScripts::SetUp();
        LoadGame(kDoorScript);
        player_ = Handle<Engine::Entity>(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
    }

    Handle<Engine::Entity> Door(const DoorSettings& settings) { return Engine::PlaceDoor({0x2000001}, {2, 0, 0, 1}, 90, settings); }
    // An entity without a door's state reads as a default DoorState here, the same as a shut,
    // unlocked door. A test that must tell the two apart asks Engine::DoorStateOf itself.
    DoorState StateOf(const Handle<Engine::Entity>& door) { return Engine::DoorStateOf(*door.Get()).value_or(DoorState{}); }

    Handle<Engine::Entity> player_;
};

// Each case compares the whole state, not just whether the door is open: a locked door must come
// out still locked and still shut. The disabled door's expected state is all defaults, meaning
// that the toggle left it shut.
TEST_F(DoorFunctions, AToggleMovesOnlyADoorThatIsNeitherLockedSealedNorDisabled) {
    const struct {
        const char* what;
        DoorSettings settings;
        DoorState after;
    } cases[] = {
        {"a closed door", {.type = DoorType::Manual}, {.open = true}},
        {"an open door", {.type = DoorType::Manual, .open = true}, {.open = false}},
        {"a locked door", {.type = DoorType::Manual, .locked = true}, {.locked = true}},
        {"a sealed door", {.type = DoorType::Manual, .sealed = true}, {.sealed = true}},
        {"a disabled door", {.type = DoorType::Manual, .disabled = true}, {}},
    };
    for (const auto& c : cases) {
        // A new door for each case, so none starts from the state that an earlier toggle left.
        Handle<Engine::Entity> door = Door(c.settings);
        Call<bool>("Test.Doors.Toggle", Scriptable(door), Scriptable(player_));
        EXPECT_EQ(StateOf(door), c.after) << c.what;
    }
    EXPECT_FALSE(Engine::DoorStateOf(*player_.Get())) << "only doors have a door's state";
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorFunctions, TheStorysLockAndSealShutTheDoorAndRefuseTheUser) {
    Handle<Engine::Entity> door = Door({.type = DoorType::Manual, .open = true});
    EXPECT_TRUE(Call<bool>("Test.Doors.Authorized", Scriptable(door)));
    CallVoid("Test.Doors.ForceLock", Scriptable(door));
    // The door was placed open and the expected state names only the lock, so this also checks
    // that locking shut it.
    EXPECT_EQ(StateOf(door), (DoorState{.locked = true}));
    EXPECT_FALSE(Call<bool>("Test.Doors.Authorized", Scriptable(door)));

    // The seal gets a door of its own: the first one is already locked and would refuse the user
    // anyway.
    Handle<Engine::Entity> other = Door({.type = DoorType::Manual, .open = true});
    CallVoid("Test.Doors.ForceSeal", Scriptable(other));
    EXPECT_EQ(StateOf(other), (DoorState{.sealed = true}));
    EXPECT_FALSE(Call<bool>("Test.Doors.Authorized", Scriptable(other)));
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorFunctions, AnAutomaticDoorStaysOpenWhileItsTriggerHoldsThePlayer) {
    Handle<Engine::Entity> door = Door({.type = DoorType::Automatic, .closesItself = true});
    // The door opens inside this call, with no world step before the check. Walking out below
    // shuts it in the same way.
    Engine::SetDoorTriggerHoldsPlayer(door->entityId, true);
    EXPECT_TRUE(StateOf(door).open) << "the player walked in";
    CallVoid("Test.Doors.Release", Scriptable(door));
    Engine::StepWorld(0.1f);
    EXPECT_TRUE(StateOf(door).open) << "a late release while the player still stands in it";
    Engine::SetDoorTriggerHoldsPlayer(door->entityId, false);
    EXPECT_FALSE(StateOf(door).open) << "the player walked out";

    // The same call on a manual door must change nothing, so it is the door's type that decides
    // whether the trigger counts.
    Handle<Engine::Entity> manual = Door({.type = DoorType::Manual});
    Engine::SetDoorTriggerHoldsPlayer(manual->entityId, true);
    EXPECT_FALSE(StateOf(manual).open) << "a manual door has no trigger";
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorFunctions, ALiftsControllerIsOnAndAuthorisesOnlyWhatItWasTold) {
    Handle<Engine::Entity> lift = Engine::PlaceLift({0x2000002}, {5, 5, 0, 1}, 0);
    // LiftText sets three floors and authorises floor 1 alone, then asks about floors 0, 1 and 3,
    // which gives 010. Floor 3 is past the end when three floors are counted from 0, and it
    // answers no. The text ends in `nobody` although a local player exists, since nothing
    // authorised one.
    EXPECT_EQ(Call<Engine::String>("Test.Doors.LiftText", Scriptable(lift)), Engine::String("on floors 3 010 nobody"));
    // The gate is made by the script and never placed in the world. Its position is updated once
    // before and once after the unlocking, which gives the two halves of the text.
    EXPECT_EQ(Call<Engine::String>("Test.Doors.GateText"), Engine::String("shut then open"));
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorFunctions, AFactNeverSetReadsZeroAndASetOneReadsItsValue) {
    EXPECT_EQ(Call<int32_t>("Test.Doors.Fact", Engine::CName("apartments_unlocked")), 0);
    CallVoid("Test.Doors.SetFact", Engine::CName("apartments_unlocked"), int32_t{1});
    EXPECT_EQ(Call<int32_t>("Test.Doors.Fact", Engine::CName("apartments_unlocked")), 1);
    // Read from the engine's side as well, to show that scripts and engine share one store of
    // facts.
    EXPECT_EQ(Engine::QuestFact(Engine::CName("apartments_unlocked")), 1);
    // A second name still reads 0, so setting one fact leaves others alone.
    EXPECT_EQ(Call<int32_t>("Test.Doors.Fact", Engine::CName("watson_prolog_lock")), 0);
}

}  // namespace
}  // namespace ScriptPlatform
