// The world's doors as the bundle keeps them alike for every player: each mode takes only its own
// lines, a remote state is brought onto the door with the answer of each case, a door far away is
// brought to its state once the player comes near, the tick's pace, the legacy keys, lines that
// name no door, the diagnostics of a door that shuts itself, and calls from the game's workers.
#include <string>
#include <vector>

#include "platform/engine/doors.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/worker_raise.h"
#include "tests/sharedworld/doors_fixture.h"

namespace SharedWorld {
namespace {

using Engine::DoorSettings;
using Engine::DoorType;
using ScriptVM::Answer;

// Drives the script system that ties door lines to placed doors: a line goes in by a direct call
// or through the general packet entry, Tick or a queued timer carries the work on, and the outcome
// is read from the engine's door state and the recorded native calls. That record is shared, and
// Timers and Sent wipe it whole, so the order of reads matters. Tests that cover several modes
// rebuild the session for each, because the registry's answer is programmed before the player
// arrives.
const Engine::EntityID kDoor{0x2000001};
const char* const kLegacyKey = "33554433";
const char* const kRegistryKey = "0000000002000001";

// Holds one session at a time. Enter has to run before the player or the sync system is used, and
// again after a test tears down and sets up by hand, as both handles belong to the session it
// built.
class DoorSync : public DoorsScripts {
protected:
    // The bundle in a session with the plug-in's door registry on or off, the player at the origin.
    void Enter(bool registry) {
        Load(true);
        // The answers are in place before the player spawns and the system is fetched, so scripts
        // that ask during either step get them.
        Program("NetworkGameSystem.DoorsSync", Answer::Value(registry));
        Program("NetworkGameSystem.DoorAttach", Answer::Value(kRegistryKey));
        Program("NetworkGameSystem.DoorRemote", Answer::Value(1));
        player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
        sync_ = CallStatic<Object>("Vantorel.World.VantorelDoorSync", "Get", Game());
    }

    Engine::Handle<Engine::Entity> Door(Engine::Vector4 at, const DoorSettings& settings = {}, Engine::EntityID id = kDoor) {
        return Engine::PlaceDoor(id, at, 0, settings);
    }
    static bool IsOpen(const Engine::Handle<Engine::Entity>& door) { return Engine::DoorStateOf(*door.Get())->open; }
    // The device's persistent state. Calling SetIsOpened on it stands for a change made by the
    // game itself, as opposed to one that came in a line.
    Object StateOf(const Engine::Handle<Engine::Entity>& door) { return CallMethod<Object>(Object(door.Get()), "GetDevicePS"); }

    // The delays the scripts asked the plug-in to run their timers after, since the last call.
    std::vector<float> Timers() {
        // Argument 1 of the call is the delay. The wipe afterwards takes the logs and sent lines
        // along, so read those first if they are needed.
        std::vector<float> delays;
        for (const auto& call : CallsOf("NetworkGameSystem.RunLater")) delays.push_back(call.arguments[1].get<float>());
        Recording().Clear();
        return delays;
    }
    std::vector<std::string> DoorLogs() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.Log")) {
            // The prefix "[door] " is 7 characters long, hence the cut. The record is left as it
            // was, so the lines reach back to the last wipe.
            if (line.get<std::string>().starts_with("[door] ")) lines.push_back(line.get<std::string>().substr(7));
        }
        return lines;
    }

    // Also called with its result dropped, just to forget what the set-up sent before the step
    // under test.
    std::vector<std::string> Sent() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.SendCharacterPacket")) lines.push_back(line.get<std::string>());
        Recording().Clear();
        return lines;
    }

    Engine::Handle<Engine::PlayerPuppet> player_;
    Object sync_;
};

TEST_F(DoorSync, EachModeTakesOnlyItsOwnLines) {
    const struct {
        bool registry;
        const char* method;
        const char* key;
        bool opens;
    } cases[] = {
        {false, "OnPacket", kLegacyKey, true},
        {false, "OnPacket2", "0000000002000001:3", false},
        {true, "OnPacket2", "0000000002000001:3", true},
        {true, "OnPacket", kLegacyKey, false},
    };
    for (const auto& c : cases) {
        // The first pass undoes the framework's own SetUp, and the framework's TearDown ends the
        // last pass, so the calls stay paired.
        TearDown();
        SetUp();
        Enter(c.registry);
        Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1});
        // The two methods take different keys: OnPacket a decimal number, OnPacket2 sixteen hex
        // digits with a version after the colon. The door is the same, as 0x2000001 is 33554433.
        CallMethodVoid(sync_, c.method, Engine::String(c.key), true);
        EXPECT_EQ(IsOpen(door), c.opens) << c.method << " with the registry " << c.registry;
        EXPECT_EQ(Errors(), "");
    }
}

TEST_F(DoorSync, ARemoteStateIsBroughtOntoTheDoorUnlessSomethingHoldsIt) {
    Enter(false);
    // The code tells why a door did or did not move: 0 already there, 1 moved, 2 the player in the
    // doorway, 3 a lift's door, 4 disabled. A lock alone does not stop a remote opening. At (3.3,
    // 0.4) the player is 0.5 m from the door at (3, 0) and holds it open; at (3, 2), 2 m off, the
    // door may shut.
    const struct {
        const char* what;
        DoorSettings settings;
        Engine::Vector4 player;
        bool open;
        int32_t code;
        bool openAfter;
    } cases[] = {
        {"already there", {.type = DoorType::Manual}, {0, 0, 0, 1}, false, 0, false},
        {"a closed door opened", {.type = DoorType::Manual}, {0, 0, 0, 1}, true, 1, true},
        {"a locked door opened up", {.type = DoorType::Manual, .locked = true}, {0, 0, 0, 1}, true, 1, true},
        {"a lift's door", {.type = DoorType::Manual, .liftDoor = true}, {0, 0, 0, 1}, true, 3, false},
        {"a disabled door", {.type = DoorType::Manual, .disabled = true}, {0, 0, 0, 1}, true, 4, false},
        {"the player in the doorway", {.type = DoorType::Manual, .open = true}, {3.3f, 0.4f, 0, 1}, false, 2, true},
        {"the player beside the doorway", {.type = DoorType::Manual, .open = true}, {3, 2, 0, 1}, false, 1, false},
    };
    for (const auto& c : cases) {
        player_->SetWorldPosition(c.player);
        Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, c.settings);
        EXPECT_EQ(CallMethod<int32_t>(Object(door.Get()), "VantorelNetApply", c.open, false), c.code) << c.what;
        EXPECT_EQ(IsOpen(door), c.openAfter) << c.what;
    }
    Engine::Handle<Engine::Entity> automatic = Door({3, 0, 0, 1}, {.type = DoorType::Automatic, .closesItself = true});
    // The door is placed shut and opens because the player is in its trigger, so the refused
    // closing has an open door to leave alone.
    Engine::SetDoorTriggerHoldsPlayer(kDoor, true);
    EXPECT_EQ(CallMethod<int32_t>(Object(automatic.Get()), "VantorelNetApply", false, false), 5) << "the player in its trigger";
    EXPECT_TRUE(IsOpen(automatic));
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, ADoorOpenedFarAwayIsOpenedOnceThePlayerComesWithin30Metres) {
    Enter(false);
    Engine::Handle<Engine::Entity> door = Door({40, 0, 0, 1}, {.type = DoorType::Manual});
    CallMethodVoid(sync_, "OnPacket", Engine::String(kLegacyKey), true);
    CallMethodVoid(sync_, "Tick");
    EXPECT_FALSE(IsOpen(door)) << "40 m away";
    // 40 - 15 = 25 m, inside the 30 m limit. The line is not sent again: the state kept from the
    // first one is applied by the next Tick.
    player_->SetWorldPosition({15, 0, 0, 1});
    CallMethodVoid(sync_, "Tick");
    EXPECT_TRUE(IsOpen(door)) << "25 m away";
    // Nothing has wiped the record in this test, so this covers the packet and both ticks.
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SendCharacterPacket").empty()) << "a remote state is not sent back";
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, TheGamesOwnChangeRightAfterARemoteOneIsPutBackNotSent) {
    Enter(false);
    Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual});
    CallMethodVoid(sync_, "OnPacket", Engine::String(kLegacyKey), true);
    Sent();
    // The change comes in the same moment as the remote one, so it counts as the game's echo and
    // not as a player's act; sending it would undo the door for everyone.
    CallMethodVoid(StateOf(door), "SetIsOpened", false);
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "1.5 s have not passed";
    CallMethodVoid(sync_, "Tick");
    EXPECT_TRUE(IsOpen(door)) << "put back";
    // 20 frames of 0.1 s make 2 s, past the 1.5 s in which local changes are held back, so the
    // same call now goes out.
    RunFrames(20, 0.1);
    CallMethodVoid(StateOf(door), "SetIsOpened", false);
    EXPECT_EQ(Sent(), std::vector<std::string>{std::string("CMD|/door ") + kLegacyKey + " 0"});
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, TheRegistryDecidesWhatIsSentAndAFlushSendsAtMostEightLines) {
    Enter(true);
    Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual});
    std::vector<nlohmann::json> queued;
    // Ten lines wait, more than one flush takes, so the 8 seen below is the cap and not the end of
    // the queue.
    for (int i = 0; i < 10; ++i) queued.push_back("/door " + std::to_string(i) + " 1");
    queued.push_back("");
    Program("NetworkGameSystem.DoorTake", Answer::Sequence(queued));
    const struct {
        int32_t answer;
        // Only the answer 1 leads to a flush. It comes last, so that the two silent answers are
        // tried while lines are still waiting.
        size_t sent;
    } cases[] = {{0, 0}, {2, 0}, {1, 8}};
    for (const auto& c : cases) {
        Program("NetworkGameSystem.DoorLocal", Answer::Value(c.answer));
        Program("NetworkGameSystem.DoorDesired", Answer::Value(-1));
        Sent();
        // Turned from whatever state the last round left, so that each round makes a real change.
        CallMethodVoid(StateOf(door), "SetIsOpened", !IsOpen(door));
        EXPECT_EQ(Sent().size(), c.sent) << "the registry answered " << c.answer;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, TheTickComesSoonerWhileADoorIsPendingAndStopsWithoutStates) {
    Enter(false);
    Engine::Handle<Engine::Entity> door = Door({40, 0, 0, 1}, {.type = DoorType::Manual});
    CallMethodVoid(sync_, "Tick");
    // With no state to watch, Tick asks for no further timer; the next line has to start the chain
    // again.
    EXPECT_EQ(Timers(), std::vector<float>{}) << "no door has a state";
    CallMethodVoid(sync_, "OnPacket", Engine::String(kLegacyKey), true);
    EXPECT_EQ(Timers(), std::vector<float>{0.2f}) << "a remote state";
    CallMethodVoid(sync_, "Tick");
    EXPECT_EQ(Timers(), std::vector<float>{0.2f}) << "pending 40 m away";
    player_->SetWorldPosition({15, 0, 0, 1});
    CallMethodVoid(sync_, "Tick");
    // The tick that moves the door still asks for 0.2 s, and only the next one, which finds the
    // door open, slows down to 0.5 s.
    EXPECT_EQ(Timers(), std::vector<float>{0.2f}) << "opening";
    CallMethodVoid(sync_, "Tick");
    EXPECT_EQ(Timers(), std::vector<float>{0.5f}) << "open";
    // This door is 5 m from the player, so it is held back by being disabled and not by distance.
    // A door that cannot be moved must not keep the fast pace going for good.
    Door({20, 0, 0, 1}, {.type = DoorType::Manual, .disabled = true}, {0x2000002});
    CallMethodVoid(sync_, "OnPacket", Engine::String("33554434"), true);
    EXPECT_EQ(Timers(), std::vector<float>{0.2f}) << "a sooner tick beside the one due in 0.5 s";
    CallMethodVoid(sync_, "Tick");
    EXPECT_EQ(Timers(), std::vector<float>{0.5f}) << "a disabled door does not keep the tick fast";

    // A full sweep every 0.45 s finds the leaf that drifted; the second try moves it.
    Engine::SetDoorVisualState(kDoor, false);
    // Only the visible leaf was shut; the door's state still says open, so a check of the state
    // alone finds nothing to do.
    CallMethodVoid(sync_, "Tick");
    EXPECT_FALSE(*Engine::DoorVisuallyOpen(*door.Get())) << "no full sweep yet";
    // 10 frames of 0.05 s make 0.5 s, just past the 0.45 s between full sweeps.
    RunFrames(10, 0.05);
    // Found, moved, there.
    for (int tick = 0; tick < 3; ++tick) CallMethodVoid(sync_, "Tick");
    EXPECT_TRUE(*Engine::DoorVisuallyOpen(*door.Get()));
    EXPECT_TRUE(IsOpen(door));
    std::vector<std::string> logs = DoorLogs();
    // The index below subtracts 2 from an unsigned size, which would wrap round with fewer lines.
    // The Russian words are part of the logged text and have to match exactly.
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[logs.size() - 2], std::string("drift ") + kLegacyKey + " надо 1 open");
    EXPECT_EQ(logs.back(), std::string("apply ") + kLegacyKey + " 1 -> успех");
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, ALegacyKeyIsTheIdsHashAsASigned32BitNumber) {
    Enter(false);
    // The low 32 bits of the id are read as signed: 0x80000001 is 2147483649, and less 4294967296
    // gives -2147483647. Higher bits are dropped, so 0x100000010 becomes 16.
    const struct {
        uint64_t id;
        const char* key;
    } cases[] = {
        {0x7FFFFFFF, "2147483647"},
        {0x80000001, "-2147483647"},
        {0xFFFFFFFF, "-1"},
        {0x100000010, "16"},
    };
    for (const auto& c : cases) {
        Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual}, {c.id});
        CallMethodVoid(sync_, "OnPacket", Engine::String(c.key), true);
        EXPECT_TRUE(IsOpen(door)) << c.key;
        Sent();
        // This closing falls within the 1.5 s after the remote opening and sends nothing; the one
        // 2 s later gives the single line expected, with the key written just as it came in.
        CallMethodVoid(StateOf(door), "SetIsOpened", false);
        RunFrames(20, 0.1);
        CallMethodVoid(StateOf(door), "SetIsOpened", false);
        EXPECT_EQ(Sent(), std::vector<std::string>{std::string("CMD|/door ") + c.key + " 0"});
        // The door is taken away so that the next case has only its own door in the world.
        Engine::RemoveWorldEntity({c.id});
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, ALineThatNamesNoDoorOrVersionChangesNothing) {
    // Each list holds lines with missing, empty, non-numeric or surplus parts, and ends with a
    // line that would be whole in the other mode. An empty version after the colon is refused,
    // though a key with no colon at all is taken.
    const struct {
        bool registry;
        std::vector<const char*> lines;
    } modes[] = {
        {false, {"DOOR", "DOOR|", "DOOR|33554433", "DOOR||1", "DOOR|abc|1", "DOOR|3.5|1", "DOOR|33554433x|1", "DOOR|-|1",
                 "DOOR2|0000000002000001:3|1"}},
        {true, {"DOOR2", "DOOR2||1", "DOOR2|:3|1", "DOOR2|0000000002000001:x|1", "DOOR2|0000000002000001:3:4|1",
                "DOOR2|0000000002000001:|1", "DOOR|33554433|1"}},
    };
    for (const auto& mode : modes) {
        TearDown();
        SetUp();
        Enter(mode.registry);
        Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual});
        Recording().Clear();
        for (const char* line : mode.lines) {
            // Goes through the general packet entry, so the splitting of the line is tested along
            // with the key.
            CallNetVoid("OnSyncPacket", std::string(line));
            EXPECT_FALSE(IsOpen(door)) << line;
        }
        EXPECT_TRUE(CallsOf("NetworkGameSystem.DoorRemote").empty());
        // A tick asks for a timer once any door has a state, so an empty list shows that no bad
        // line left one behind.
        CallMethodVoid(sync_, "Tick");
        EXPECT_EQ(Timers(), std::vector<float>{}) << "no state was kept";
        EXPECT_EQ(Errors(), "");
        // Proves that the door could be reached all along, so the refusals above were due to the
        // lines themselves.
        CallNetVoid("OnSyncPacket", std::string(mode.registry ? "DOOR2|0000000002000001|1" : "DOOR|33554433|1"));
        EXPECT_TRUE(IsOpen(door)) << "a whole line, without a version in mode 2";
    }
}

TEST_F(DoorSync, AnAutomaticDoorThatShutsItselfIsNotedWithWhoLeftItsTriggerInTheDiagnostics) {
    for (bool diag : {true, false}) {
        TearDown();
        SetUp();
        // Set after SetUp and before Enter, which loads the bundle, so the scripts start with the
        // knob in place.
        if (diag) SetKnob("doors_sync_diag", 1);
        Enter(false);
        Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Automatic, .closesItself = true});
        Engine::SetDoorTriggerHoldsPlayer(kDoor, true);
        // Leaving the trigger shuts the door, and the note names the player ("игрок").
        Engine::SetDoorTriggerHoldsPlayer(kDoor, false);
        EXPECT_FALSE(IsOpen(door));
        CallMethodVoid(sync_, "OnPacket", Engine::String(kLegacyKey), true);
        // The door was opened by a line with nobody in its trigger, so when the event shuts it the
        // note says nobody ("никто").
        Engine::RaiseEvent(door.Get(), Make("DoorTriggerDelayedEvent"));
        EXPECT_FALSE(IsOpen(door));
        std::vector<std::string> notes;
        for (const std::string& line : DoorLogs()) {
            if (line.starts_with("autoclose")) notes.push_back(line);
        }
        const std::vector<std::string> expected = {std::string("autoclose ") + kLegacyKey + " игрок",
                                                   std::string("autoclose ") + kLegacyKey + " никто"};
        EXPECT_EQ(notes, diag ? expected : std::vector<std::string>{}) << diag;
        EXPECT_EQ(Errors(), "");
    }
}

TEST_F(DoorSync, ADoorsCallsFromAWorkerThreadRunOnTheGameThread) {
    // Taken over before the session starts, so that timers wait in a queue until the test runs
    // them. This makes the moment between the worker's call and the game thread's work visible.
    ScriptFace::TakeOverRunLater();
    Enter(false);
    Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual});
    // Clears what the start and the door's attaching queued, so the delays read later belong to
    // the worker's call alone.
    ScriptFace::RunQueuedLater();
    Sent();
    // The game opens the door on one of its workers.
    bool open = true;
    // The argument holds only the address of the local flag, which therefore has to live until the
    // call returns.
    Engine::ScriptArgument argument{Engine::TypeSystem::Get().GetType("Bool"), &open};
    ASSERT_TRUE(Engine::RaiseMethodByNameOnWorker(StateOf(door).Get(), Engine::CName("SetIsOpened"), {&argument, 1}));
    // Exactly one piece of work with delay 0: the script hands the change over to the game thread
    // and does nothing else on the worker.
    EXPECT_EQ(ScriptFace::QueuedLaterDelays(), std::vector<float>{0});
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "not on the worker";
    // While the local change is queued, a remote closing is put off with code 6; otherwise it
    // would shut the door before the opening had been sent.
    EXPECT_EQ(CallMethod<int32_t>(Object(door.Get()), "VantorelNetApply", false, true), 6) << "the change waits";
    EXPECT_TRUE(IsOpen(door));
    ScriptFace::RunQueuedLater();
    EXPECT_EQ(Sent(), std::vector<std::string>{std::string("CMD|/door ") + kLegacyKey + " 1"});
    // Code 0, already open, shows that the wait ended with the queued work.
    EXPECT_EQ(CallMethod<int32_t>(Object(door.Get()), "VantorelNetApply", true, false), 0);

    // Streamed out and in again on a worker: the door is unregistered and registered on the game thread.
    ASSERT_TRUE(Engine::RaiseGameMethodOnWorker(Engine::GameMethod::EntityDetached, door.Get()));
    ScriptFace::RunQueuedLater();
    // The closing arrives while no door is registered under the key. The state is kept all the
    // same, and the old object stays open.
    CallMethodVoid(sync_, "OnPacket", Engine::String(kLegacyKey), false);
    EXPECT_TRUE(IsOpen(door)) << "no longer registered";
    ASSERT_TRUE(Engine::RaiseGameMethodOnWorker(Engine::GameMethod::EntityAttached, door.Get()));
    EXPECT_TRUE(IsOpen(door)) << "registered only on the game thread";
    // Registering looks up the kept state, so a door that streams in late still takes the last
    // line it missed.
    ScriptFace::RunQueuedLater();
    EXPECT_FALSE(IsOpen(door)) << "the known state brought onto the door as it registered";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
