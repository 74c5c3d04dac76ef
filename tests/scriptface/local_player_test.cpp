// The stand-in game's player events as the bundle's scripts read them back: move flags through
// the player's state machine, the aim through the camera, the seat through the mounted vehicle.
#include <filesystem>
#include <fstream>

#include "platform/engine/game_world.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tools/gamehost/local_player_state.h"
#include "tools/gamehost/player_events.h"

namespace ScriptFace {
namespace {

const Engine::EntityID kPlayer{0x7};

class LocalPlayerState : public BundleScripts {
protected:
    // Mounts are engine-wide state, not members of the fixture, so a seat left by one test would
    // still be there for the next.
    void TearDown() override {
        Engine::ClearMounts();
        BundleScripts::TearDown();
    }
};

TEST_F(LocalPlayerState, EachMoveFlagsAStateGivesReadBackAsTheSameFlags) {
    Load();
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    std::vector<int32_t> given;
    for (int32_t flags = -1; flags <= 16; ++flags) {
        std::optional<GameHost::LocomotionStates> states = GameHost::StatesForMoveFlags(flags);
        if (!states) continue;
        given.push_back(flags);
        GameHost::SetLocalPlayerStates(*states);
        EXPECT_EQ(CallNet<int32_t>("LocalMoveFlags"), flags);
        // Crouching is bit 0 of the flags: 5 is 4 + 1 and reads as crouching, 8 does not.
        EXPECT_EQ(CallNet<bool>("IsLocalCrouching"), (flags & 1) != 0) << flags;
    }
    // Keeps the loop honest: if every value were refused, the checks inside it would not run at
    // all. Missing are for example 6 (2 + 4, sprinting in the air) and 9 (8 + 1, a held walk while
    // crouching).
    EXPECT_EQ(given, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8})) << "sprinting in the air and a held walk with more have no state";
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalPlayerState, TheAimReadsBackAsTheSamePitchAndYaw) {
    Load();
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    const struct {
        // The pitches stop short of straight up and down, where a forward direction has no yaw
        // left to read back.
        float pitch, yaw;
    } cases[] = {{0, 0}, {-10, 45}, {30, -120}, {60, 170}, {-80, -90}, {0, 90}};
    for (const auto& c : cases) {
        GameHost::SetLocalPlayerAim(c.pitch, c.yaw);
        Engine::Vector4 aim = CallNet<Engine::Vector4>("LocalAim");
        // The answer carries the pitch in X and the yaw in Y, both in degrees; the tolerance
        // leaves room for float rounding on the way through the camera.
        EXPECT_NEAR(aim.X, c.pitch, 1e-3) << c.pitch << " " << c.yaw;
        EXPECT_NEAR(aim.Y, c.yaw, 1e-3) << c.pitch << " " << c.yaw;
    }
}

TEST_F(LocalPlayerState, TheSeatIsTheCarThePlayerMountedUntilTheyGetOut) {
    Load();
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    car->entityId = {0x3456789};
    // The car joins the world before the seat is set, because the seat is given by entity id
    // alone.
    Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(car.Get()));

    GameHost::SetLocalPlayerSeat(car->entityId);
    EXPECT_EQ(CallNet<Engine::EntityID>("LocalSeatEntity").hash, car->entityId.hash);
    EXPECT_EQ(CallGlobal<std::string>("Vantorel.Tests.TestSeatText"), "seated");
    // The id 0 stands for no seat, so the same call that seats the player also gets them out.
    GameHost::SetLocalPlayerSeat({0});
    EXPECT_EQ(CallNet<Engine::EntityID>("LocalSeatEntity").hash, 0u);
    EXPECT_EQ(CallGlobal<std::string>("Vantorel.Tests.TestSeatText"), "on foot");
    EXPECT_EQ(Errors(), "");
}

TEST(PlayerEventsFile, MoveFlagsThatNoStateGivesAreRefusedWithTheirLine) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "move_flags.jsonl";
    const struct {
        std::string text;
        const char* refusal;  // null: the file loads
    } cases[] = {
        {"{\"at\": 0, \"moveFlags\": 5}\n{\"at\": 1, \"moveFlags\": 8}\n", nullptr},
        {"{\"at\": 0, \"moveFlags\": 1}\n{\"at\": 1, \"moveFlags\": 6}\n", ":2: no state of the player gives the move flags 6"},
        {"{\"at\": 0, \"moveFlags\": 9}\n", ":1: no state of the player gives the move flags 9"},
        {"{\"at\": 0, \"moveFlags\": 16}\n", ":1: no state of the player gives the move flags 16"},
    };
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the loader opens the file. Opening it also empties it, so no case sees the lines of the
        // one before.
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_EQ(GameHost::LoadPlayerEvents(path, error).has_value(), c.refusal == nullptr) << c.text;
        if (c.refusal) {
            // Only the end of the message is compared, since what comes before the line number is
            // not part of this check.
            EXPECT_TRUE(error.ends_with(c.refusal)) << error;
        }
    }
    std::filesystem::remove(path);
}

// A mount is either an object with a net id and perhaps a slot, or a bare number. Where no slot is
// given, both forms get seat_front_left.
TEST(PlayerEventsFile, AMountNamesItsSeatOrTheDriversSeat) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "mounts.jsonl";
    std::ofstream(path) << "{\"at\": 0, \"mount\": {\"netId\": 2000, \"slot\": \"seat_back_left\"}}\n"
                           "{\"at\": 1, \"mount\": {\"netId\": 2000}}\n"
                           "{\"at\": 2, \"mount\": 300}\n";
    std::string error;
    std::optional<std::vector<GameHost::PlayerEvent>> events = GameHost::LoadPlayerEvents(path, error);
    ASSERT_TRUE(events) << error;
    std::vector<std::string> seats;
    // std::get throws when an event holds another kind of action, so a line parsed as something
    // else fails the test here.
    for (const GameHost::PlayerEvent& event : *events) seats.push_back(std::get<GameHost::PlayerAction::Mount>(event.action).slot);
    EXPECT_EQ(seats, (std::vector<std::string>{"seat_back_left", "seat_front_left", "seat_front_left"}));
    std::filesystem::remove(path);
}

TEST(PlayerEventsFile, AUseNamesTheCarAndTheDoorsSeatOrTheDriversDoor) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "uses.jsonl";
    std::ofstream(path) << "{\"at\": 0, \"use\": {\"netId\": 2000, \"slot\": \"seat_back_left\"}}\n"
                           "{\"at\": 1, \"use\": {\"entity\": 300}}\n";
    std::string error;
    std::optional<std::vector<GameHost::PlayerEvent>> events = GameHost::LoadPlayerEvents(path, error);
    ASSERT_TRUE(events) << error;
    // Asserted rather than expected, because the lines below index both events.
    ASSERT_EQ(events->size(), 2u);
    const auto& byNetId = std::get<GameHost::PlayerAction::Use>((*events)[0].action);
    // The file's number 2000 is kept as the text "2000", while an entity goes into the numeric id
    // and leaves the net id empty.
    EXPECT_EQ(byNetId.car.netId, std::optional<std::string>("2000"));
    EXPECT_EQ(byNetId.slot, "seat_back_left");
    const auto& byEntity = std::get<GameHost::PlayerAction::Use>((*events)[1].action);
    EXPECT_EQ(byEntity.car.id, 300u);
    EXPECT_FALSE(byEntity.car.netId);
    EXPECT_EQ(byEntity.slot, "seat_front_left");
    std::filesystem::remove(path);
}

TEST(PlayerEventsFile, AMirrorStepIsReadyAcceptOrCancel) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "mirror.jsonl";
    std::ofstream(path) << "{\"at\": 0, \"mirror\": \"ready\"}\n{\"at\": 1, \"mirror\": \"cancel\"}\n{\"at\": 2, \"mirror\": \"accept\"}\n";
    std::string error;
    std::optional<std::vector<GameHost::PlayerEvent>> events = GameHost::LoadPlayerEvents(path, error);
    ASSERT_TRUE(events) << error;
    std::vector<std::string> steps;
    for (const GameHost::PlayerEvent& event : *events) steps.push_back(std::get<GameHost::PlayerAction::Mirror>(event.action).step);
    EXPECT_EQ(steps, (std::vector<std::string>{"ready", "cancel", "accept"}));
    std::ofstream(path) << "{\"at\": 0, \"mirror\": \"ready\"}\n{\"at\": 1, \"mirror\": \"close\"}\n";
    EXPECT_FALSE(GameHost::LoadPlayerEvents(path, error));
    EXPECT_TRUE(error.ends_with(":2: a mirror step is ready, accept or cancel")) << error;
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace ScriptFace
