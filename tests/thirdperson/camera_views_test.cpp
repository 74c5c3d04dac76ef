// The views in a car: our own view over the car, the passenger view through the game's
// third-person cameras, the passenger seat told to the plug-in on a change, and the head a body
// seen from outside needs, with its tries.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/camera_components.h"
#include "platform/engine/item_appearances.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_cameras.h"
#include "platform/engine/world.h"
#include "tests/thirdperson/third_person_fixture.h"

namespace ThirdPerson {
namespace {

// Value of the "Vehicle" player state in a passenger seat; the tests below use 1 for driving, 4
// for getting in or out and 0 for on foot.
const int32_t kPassenger = 3;

class CarViews : public CameraScripts {
protected:
    // Calls the tick directly, with no frames run, so a test decides exactly how many checks
    // happen. By the timings tested below, one check stands for 0.25 s.
    void HeadChecks(int count) {
        for (int i = 0; i < count; ++i) CallMethodVoid(System(), "CarHeadTick");
    }
    // Counts the recorded AddItemToSlot calls, so the count runs on through a test until
    // ClearEngineCalls.
    size_t HeadTries() { return EngineCallsOf("AddItemToSlot").size(); }
    size_t LogsOf(const std::string& line) {
        std::vector<std::string> logs = Logs();
        return static_cast<size_t>(std::count(logs.begin(), logs.end(), line));
    }
    // An empty head slot gives the id 0, which differs from both heads the tests look for.
    Engine::TweakDBID InHeadSlot() {
        for (const Engine::SlottedItem& item : Engine::SlottedItems(*player_.Get())) {
            if (item.slot == Engine::TweakDBIdOf("AttachmentSlots.TppHead")) return item.item;
        }
        return Engine::TweakDBID{0};
    }
};

TEST_F(CarViews, TheOwnCarViewStandsOverTheCarAndEndsWithTheSeat) {
    // The smooth wall check keeps the camera 0.14 m short even with no wall, so exact distances
    // need the plain one.
    SetKnob("tpp_cam_itp", 0);
    Engine::Handle<Engine::Entity> car = SeatInCar();
    CallMethodVoid(System(), "SetCarView", true);
    Frames(1);
    Engine::Vector4 centre = car->WorldPosition();
    // Over the car there is no step to the right as there is on foot (0.5 m): the camera stands
    // straight behind the centre.
    EXPECT_NEAR(CameraWorld().X, centre.X, 1e-3);
    EXPECT_NEAR(CameraWorld().Y, centre.Y - 5.5f, 1e-3);
    EXPECT_NEAR(CameraWorld().Z, centre.Z + 1.3f + 1.0f, 1e-3);
    EXPECT_EQ(Eye(), 0);
    EXPECT_TRUE(DoubleNotes().empty()) << "no double: the body itself shows";

    // Nobody calls SetCarView(false) here; the next frame has to notice by itself that the seat is
    // empty.
    LeaveCar();
    Frames(1);
    EXPECT_FALSE(CallMethod<bool>(System(), "IsCarView"));
    EXPECT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4);
}

TEST_F(CarViews, GettingInTheCameraStaysBehindForAtMostEightSecondsWithTheDoubleWaiting) {
    const int32_t kTransition = 4;
    SetKnob("tpp_enter", 1);
    TurnOn();
    Frames(1);
    // Drops the notes from TurnOn, so that the one note expected below can only come from getting
    // in.
    Recording().Clear();
    SeatInCar();
    SetPlayerState("Vehicle", kTransition);
    Frames(1, 0.5);
    EXPECT_GT(Between(CameraLocal(), kRest), 1.5f) << "the camera stays behind";
    EXPECT_EQ(DoubleNotes(), std::vector<std::string>{"double held"});
    // With the first frame this makes 16 frames of 0.5 s, 8.0 s in all, and the camera is still
    // behind. The two frames after it bring 9.0 s, past the limit.
    Frames(15, 0.5);
    EXPECT_GT(Between(CameraLocal(), kRest), 1.5f) << "still within 8 s";
    Frames(2, 0.5);
    EXPECT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4) << "past 8 s the view waits for the car to be left";
    // The view only pauses: third person stays switched on although the camera is back at its
    // rest.
    EXPECT_TRUE(CallMethod<bool>(System(), "IsEnabled"));
}

TEST_F(CarViews, GettingOutTheCameraStaysBehindOnlyWhereTheSeatsOutsideViewDropped) {
    const int32_t kDriving = 1;
    const int32_t kTransition = 4;
    SetKnob("tpp_enter", 1);
    SetKnob("tpp_passenger", 1);
    struct Case {
        const char* name;
        int32_t seated;
        // The view the seat shows, and what getting out leaves of it.
        std::function<void(Engine::VehicleObject& car)> seatedView;
        std::function<void(Engine::VehicleObject& car)> gettingOut;
        // Whether the camera goes behind the player who is getting out. It takes both an outside
        // view in the seat and the loss of that view.
        bool seatView;
    };
    const Case cases[] = {
        {"the car's outside camera dropped", kDriving,
         [](Engine::VehicleObject& car) { Engine::SetActivePerspective(car, Engine::CameraPerspective::TPPMedium); },
         [](Engine::VehicleObject& car) { Engine::SetActivePerspective(car, Engine::CameraPerspective::FPP); }, true},
        {"the passenger view ended by the seat", kPassenger,
         [&](Engine::VehicleObject& car) {
             // Gives the passenger view a camera on this car to switch to.
             Engine::AddCameraComponent(Engine::Handle<Engine::Entity>(&car), Engine::CName("vehicleTPPCamera"));
             ASSERT_TRUE(CallMethod<bool>(System(), "TogglePassengerView"));
         },
         [](Engine::VehicleObject&) {}, true},
        {"first person in the seat", kDriving, [](Engine::VehicleObject&) {}, [](Engine::VehicleObject&) {}, false},
        {"the car's outside camera kept", kDriving,
         [](Engine::VehicleObject& car) { Engine::SetActivePerspective(car, Engine::CameraPerspective::TPPFar); },
         [](Engine::VehicleObject&) {}, false},
    };
    // In the first row the test drops the outside view itself. In the second the passenger view
    // ends with the state change, so gettingOut is empty. The third row never had an outside view,
    // and the fourth keeps it (TPPFar), so neither moves the first-person camera.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnOn();
        Engine::Handle<Engine::Entity> car = SeatInCar();
        auto* vehicle = dynamic_cast<Engine::VehicleObject*>(car.Get());
        ASSERT_NE(vehicle, nullptr);
        SetPlayerState("Vehicle", c.seated);
        c.seatedView(*vehicle);
        // Frames must pass with the seated view showing before the state changes, because a view
        // can only be seen to drop if it was seen before.
        Frames(2);
        ASSERT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4) << "seated, the first-person camera is not moved";
        Recording().Clear();

        SetPlayerState("Vehicle", kTransition);
        c.gettingOut(*vehicle);
        Frames(3);
        if (!c.seatView) {
            EXPECT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4);
            EXPECT_TRUE(DoubleNotes().empty());
        } else {
            EXPECT_GT(Between(CameraLocal(), kRest), 1.5f) << "the camera behind the player getting out";
            // Other notes may come between; only the first and the last are fixed.
            std::vector<std::string> notes = DoubleNotes();
            ASSERT_FALSE(notes.empty());
            EXPECT_EQ(notes.front(), "double made");
            EXPECT_EQ(notes.back(), "double held") << "the double waits";
            LeaveCar();
            SetPlayerState("Vehicle", 0);
            // From here a note would mean that the double was removed, held or made again on the
            // way from the car to walking.
            Recording().Clear();
            Frames(1);
            EXPECT_TRUE(DoubleNotes().empty()) << "on foot the same double follows the player again";
            EXPECT_GT(Between(CameraLocal(), kRest), 1.5f) << "third person on foot goes on";
        }
        // Third person off, seat empty, state on foot and one frame to take it in: the next case
        // starts from the same place as the first.
        CallMethodVoid(System(), "Disable", std::string("next case"));
        LeaveCar();
        SetPlayerState("Vehicle", 0);
        Frames(1);
    }
}

TEST_F(CarViews, ThePassengerViewTakesTheCarsOrThePlayersThirdPersonCamera) {
    SetKnob("tpp_passenger", 1);
    const Engine::Handle<Engine::Entity> player(player_.Get());
    struct Case {
        const char* name;
        std::function<Engine::Handle<Engine::Component>(const Engine::Handle<Engine::Entity>& car)> addCamera;
    };
    // Each case adds a camera the earlier ones did not have, which goes before theirs.
    const Case cases[] = {
        {"the player's own", [&](const auto&) { return Engine::AddCameraComponent(player, Engine::CName("tppCamera")); }},
        {"the player's car camera", [&](const auto&) { return Engine::AddCameraComponent(player, Engine::CName("vehicleTPPCamera")); }},
        {"the car's", [](const auto& car) { return Engine::AddCameraComponent(car, Engine::CName("vehicleTPPCamera")); }},
    };
    // The order of the rows matters, because the cameras added to the player stay for the later
    // cases. In the second case the player has both and vehicleTPPCamera wins over tppCamera; in
    // the third the car's own wins over the two. Turned round, the weaker cameras would never be
    // picked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Handle<Engine::Entity> car = SeatInCar();
        SetPlayerState("Vehicle", kPassenger);
        Engine::Handle<Engine::Component> camera = c.addCamera(car);
        // True means that the key was taken, not that the view is on: switching the view off below
        // answers true as well.
        EXPECT_TRUE(CallMethod<bool>(System(), "TogglePassengerView"));
        EXPECT_EQ(Engine::ActiveCamera().Get(), camera.Get());
        // The camera changes within the call, but the body's look is checked only after a frame.
        Frames(1);
        EXPECT_TRUE(Engine::ShowsThirdPersonBody());
        EXPECT_TRUE(CallMethod<bool>(System(), "TogglePassengerView"));
        EXPECT_FALSE(Engine::ActiveCamera()) << "the first-person camera again";
        Frames(1);
        EXPECT_FALSE(Engine::ShowsThirdPersonBody());
        LeaveCar();
    }
}

TEST_F(CarViews, LeavingTheSeatEndsThePassengerView) {
    SetKnob("tpp_passenger", 1);
    Engine::Handle<Engine::Entity> car = SeatInCar();
    Engine::AddCameraComponent(car, Engine::CName("vehicleTPPCamera"));
    SetPlayerState("Vehicle", kPassenger);
    ASSERT_TRUE(CallMethod<bool>(System(), "TogglePassengerView"));
    // The view is not toggled off; the empty seat alone has to end it.
    LeaveCar();
    SetPlayerState("Vehicle", 0);
    Frames(1);
    EXPECT_FALSE(Engine::ActiveCamera());
}

TEST_F(CarViews, ThePassengerKeyStaysWithTheCarWithoutTheKnobOrInTheDriversSeat) {
    SeatInCar();
    SetPlayerState("Vehicle", kPassenger);
    // Each refusal has a single reason: here the seat is right and the knob is missing, below the
    // knob is set and the seat is wrong.
    EXPECT_FALSE(CallMethod<bool>(System(), "TogglePassengerView")) << "no knob";
    SetKnob("tpp_passenger", 1);
    SetPlayerState("Vehicle", 1);
    EXPECT_FALSE(CallMethod<bool>(System(), "TogglePassengerView")) << "driving";
    EXPECT_FALSE(Engine::ActiveCamera());
}

TEST_F(CarViews, ThePluginHearsOfThePassengerSeatOnEachChange) {
    Frames(13);
    SeatInCar();
    SetPlayerState("Vehicle", kPassenger);
    Frames(13);
    LeaveCar();
    SetPlayerState("Vehicle", 0);
    Frames(13);
    std::vector<bool> told;
    for (const nlohmann::json& seated : FirstArguments("NetworkGameSystem.PassengerCameraSeat")) told.push_back(seated.get<bool>());
    // No false comes first, so the 13 frames on foot at the start told the plug-in nothing, and a
    // seat that stays the same is not told twice.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(CarViews, TheCarHeadIsTriedEveryHalfSecondForEightTriesThenEveryTwoSeconds) {
    Engine::SetSlotVisualDelay(-1);  // the head never shows
    SeatInCar();
    CallMethodVoid(System(), "SetCarView", true);  // a view change checks at once: the first try
    EXPECT_EQ(HeadTries(), 1u);
    // One try for two checks: 14 checks add 7 to the first try, which makes 8.
    HeadChecks(14);
    EXPECT_EQ(HeadTries(), 8u);
    EXPECT_EQ(LogsOf("car head still missing after 8 tries"), 0u);
    // After the eighth try the gap grows to eight checks, 2 s: seven bring nothing and the next
    // one brings the ninth try.
    HeadChecks(7);
    EXPECT_EQ(HeadTries(), 8u);
    HeadChecks(1);
    EXPECT_EQ(HeadTries(), 9u);
    HeadChecks(8);
    EXPECT_EQ(HeadTries(), 10u);
    // The line was not there right after the eighth try; it comes with the later ones, and once
    // only, although the tries go on.
    EXPECT_EQ(LogsOf("car head still missing after 8 tries"), 1u);

    // Starts the count again from zero for the way back to the old head.
    ClearEngineCalls();
    CallMethodVoid(System(), "SetCarView", false);
    HeadChecks(20);
    // One try for two checks would give about 11 here (1 + 10), so these tries come closer
    // together, and the limit of 12 is what stops them.
    EXPECT_EQ(HeadTries(), 12u) << "at most 12 tries to put the head back";
    Engine::SetSlotVisualDelay(0);
}

TEST_F(CarViews, TheThirdPersonHeadShowsItsOutsideLookAndTheOldHeadComesBack) {
    Engine::SetSlotVisualDelay(0);
    SeatInCar();
    CallMethodVoid(System(), "SetCarView", true);
    Frames(2);
    const Engine::TweakDBID head = Engine::TweakDBIdOf("Items.PlayerMaTppHead");
    EXPECT_EQ(InHeadSlot(), head);
    EXPECT_EQ(Engine::ItemAppearance(player_->entityId, head), Engine::CName("tpp_head_ma_TPP"));
    EXPECT_TRUE(Engine::ShowsThirdPersonBody());
    // Switches the body to its first-person look while the head stays in its slot. A check that
    // looked only at the slot would find nothing to do and leave the body wrong.
    CallMethodVoid(System(), "SetRepresentation", Engine::Handle<Engine::IScriptable>(player_.Get()), false);
    CallMethodVoid(System(), "CarHeadTick");
    EXPECT_TRUE(Engine::ShowsThirdPersonBody()) << "the head already worn, the body switched back on";

    CallMethodVoid(System(), "SetCarView", false);
    Frames(2);
    // The slot is not just emptied: the first-person head has to be back in it.
    EXPECT_EQ(InHeadSlot(), Engine::TweakDBIdOf("Items.PlayerFppHead"));
    EXPECT_FALSE(Engine::ShowsThirdPersonBody());
}

}  // namespace
}  // namespace ThirdPerson
