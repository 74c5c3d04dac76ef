// The world's doors as the bundle keeps them alike for every player: each mode takes only its own
// lines, a remote state is brought onto the door with the answer of each case, and a door far
// away is brought to its state once the player comes near.
#include <string>
#include <vector>

#include "platform/engine/doors.h"
#include "platform/engine/game_world.h"
#include "tests/sharedworld/doors_fixture.h"

namespace SharedWorld {
namespace {

using Engine::DoorSettings;
using Engine::DoorType;
using ScriptVM::Answer;

const Engine::EntityID kDoor{0x2000001};
const char* const kLegacyKey = "33554433";
const char* const kRegistryKey = "0000000002000001";

class DoorSync : public DoorsScripts {
protected:
    // The bundle in a session with the plug-in's door registry on or off, the player at the origin.
    void Enter(bool registry) {
        Load(true);
        Program("NetworkGameSystem.DoorsSync", Answer::Value(registry));
        Program("NetworkGameSystem.DoorAttach", Answer::Value(kRegistryKey));
        Program("NetworkGameSystem.DoorRemote", Answer::Value(1));
        player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
        sync_ = CallStatic<Object>("Vantorel.World.VantorelDoorSync", "Get", Game());
    }

    Engine::Handle<Engine::Entity> Door(Engine::Vector4 at, const DoorSettings& settings = {}) {
        return Engine::PlaceDoor(kDoor, at, 0, settings);
    }
    static bool IsOpen(const Engine::Handle<Engine::Entity>& door) { return Engine::DoorStateOf(*door.Get())->open; }
    Object StateOf(const Engine::Handle<Engine::Entity>& door) { return CallMethod<Object>(Object(door.Get()), "GetDevicePS"); }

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
        TearDown();
        SetUp();
        Enter(c.registry);
        Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1});
        CallMethodVoid(sync_, c.method, Engine::String(c.key), true);
        EXPECT_EQ(IsOpen(door), c.opens) << c.method << " with the registry " << c.registry;
        EXPECT_EQ(Errors(), "");
    }
}

TEST_F(DoorSync, ARemoteStateIsBroughtOntoTheDoorUnlessSomethingHoldsIt) {
    Enter(false);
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
    player_->SetWorldPosition({15, 0, 0, 1});
    CallMethodVoid(sync_, "Tick");
    EXPECT_TRUE(IsOpen(door)) << "25 m away";
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SendCharacterPacket").empty()) << "a remote state is not sent back";
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, TheGamesOwnChangeRightAfterARemoteOneIsPutBackNotSent) {
    Enter(false);
    Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual});
    CallMethodVoid(sync_, "OnPacket", Engine::String(kLegacyKey), true);
    Sent();
    CallMethodVoid(StateOf(door), "SetIsOpened", false);
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "1.5 s have not passed";
    CallMethodVoid(sync_, "Tick");
    EXPECT_TRUE(IsOpen(door)) << "put back";
    RunFrames(20, 0.1);
    CallMethodVoid(StateOf(door), "SetIsOpened", false);
    EXPECT_EQ(Sent(), std::vector<std::string>{std::string("CMD|/door ") + kLegacyKey + " 0"});
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorSync, TheRegistryDecidesWhatIsSentAndAFlushSendsAtMostEightLines) {
    Enter(true);
    Engine::Handle<Engine::Entity> door = Door({3, 0, 0, 1}, {.type = DoorType::Manual});
    std::vector<nlohmann::json> queued;
    for (int i = 0; i < 10; ++i) queued.push_back("/door " + std::to_string(i) + " 1");
    queued.push_back("");
    Program("NetworkGameSystem.DoorTake", Answer::Sequence(queued));
    const struct {
        int32_t answer;
        size_t sent;
    } cases[] = {{0, 0}, {2, 0}, {1, 8}};
    for (const auto& c : cases) {
        Program("NetworkGameSystem.DoorLocal", Answer::Value(c.answer));
        Program("NetworkGameSystem.DoorDesired", Answer::Value(-1));
        Sent();
        CallMethodVoid(StateOf(door), "SetIsOpened", !IsOpen(door));
        EXPECT_EQ(Sent().size(), c.sent) << "the registry answered " << c.answer;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
