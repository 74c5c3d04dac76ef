// What keeps third person away: a screen with its own camera turns it off for good, death and a
// car suspend it and it comes back; switching on is refused for every blocker but the car; the
// double that never takes the look or cannot be made turns it off.
#include <functional>
#include <vector>

#include "platform/engine/camera_components.h"
#include "platform/engine/worker_raise.h"
#include "tests/thirdperson/third_person_fixture.h"

namespace ThirdPerson {
namespace {

class CameraBlockers : public CameraScripts {
protected:
    // The camera counts as moved out once it is more than 1.5 from its resting place, so a small
    // shift near the eye does not pass for third person.
    bool Moved() { return Between(CameraLocal(), kRest) > 1.5f; }
};

TEST_F(CameraBlockers, TheCharacterScreenTurnsThirdPersonOffForGood) {
    TurnOn();
    Frames(2);
    ASSERT_TRUE(Moved());
    // The three flags are, in order, that there is a character, that the character screen is open
    // and that the showroom is.
    SetScreens(true, true, false);
    Frames(1);
    EXPECT_FALSE(Enabled());
    EXPECT_FALSE(Moved());
    EXPECT_EQ(Eye(), 0);
    // The screen is closed again and several frames go by, to show that nothing brings third
    // person back without a new switch-on.
    SetScreens(true, false, false);
    Frames(5);
    EXPECT_FALSE(Enabled());
    EXPECT_FALSE(Moved());
    // The log is compared whole, so it also shows that switching on writes no line and that the
    // reason is logged once and not on every frame.
    EXPECT_EQ(Logs(), std::vector<std::string>{"first person (character screen)"});
}

TEST_F(CameraBlockers, DeathAndACarSuspendThirdPersonUntilTheyAreOver) {
    struct Case {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    const Case cases[] = {
        {"dead", [this] { player_->dead = true; }, [this] { player_->dead = false; }},
        {"vehicle", [this] { SeatInCar(); }, [this] { LeaveCar(); }},
    };
    // Switched on once for both cases: the car case starts from the third person that came back
    // after death, so the return has to be complete.
    TurnOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the notes left by switching on or by the case before, so that the lists below hold
        // one suspension and one return.
        Recording().Clear();
        Frames(2);
        ASSERT_TRUE(Moved());
        c.block();
        Frames(3);
        // Suspended is not off: the switch stays on while the camera and the eye go back to first
        // person. That is what lets it return without a new Enable.
        EXPECT_TRUE(Enabled());
        EXPECT_FALSE(Moved());
        EXPECT_EQ(Eye(), 0);
        c.unblock();
        Frames(2);
        EXPECT_TRUE(Moved());
        EXPECT_NEAR(Eye(), kEye, 1e-4);
        EXPECT_EQ(Logs(), (std::vector<std::string>{std::string("third person suspended: ") + c.name,
                                                    std::string("third person back after ") + c.name}));
        // The double is not kept through the suspension: it is removed at the start and made anew
        // on the return.
        EXPECT_EQ(DoubleNotes(), (std::vector<std::string>{"double removed", "double made"}));
    }
}

TEST_F(CameraBlockers, SwitchingOnIsRefusedForEveryBlockerButTheCar) {
    struct Case {
        const char* reason;
        std::function<void()> block;
    };
    const Case cases[] = {
        {"no character", [this] { SetScreens(false, false, false); }},
        {"character screen", [this] { SetScreens(true, true, false); }},
        {"showroom", [this] { SetScreens(true, false, true); }},
        {"dead", [this] { player_->dead = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Recording().Clear();
        c.block();
        TurnOn();
        EXPECT_FALSE(Enabled());
        EXPECT_EQ(Logs(), std::vector<std::string>{std::string("third person refused: ") + c.reason});
        // Lifts each kind of blocker the cases use, so the next case is refused for its own reason
        // and not for one left over.
        SetScreens(true, false, false);
        player_->dead = false;
    }
    // A car lets the switch go on, but the camera stays at the eye for as long as the player is
    // seated.
    SeatInCar();
    TurnOn();
    EXPECT_TRUE(Enabled()) << "on in a car, to come back after it";
    EXPECT_FALSE(Moved());
}

TEST_F(CameraBlockers, OffTheGameThreadEnableAndDisableWaitForTheNextFrame) {
    // The worker's call is accepted at once, but its effect waits for the game thread. The first
    // frame switches third person on and the second moves the camera out.
    ASSERT_TRUE(Engine::RaiseMethodByNameOnWorker(System().Get(), Engine::CName("Enable")));
    EXPECT_FALSE(Enabled());
    Frames(1);
    EXPECT_TRUE(Enabled());
    Frames(1);
    ASSERT_TRUE(Moved());

    Engine::String reason("streamed out");
    Engine::ScriptArgument argument = Engine::Arg(reason);
    ASSERT_TRUE(Engine::RaiseMethodByNameOnWorker(System().Get(), Engine::CName("Disable"), {&argument, 1}));
    // Until the next frame runs, both the switch and the camera must be as they were; a change
    // here would mean the worker had touched them itself.
    EXPECT_TRUE(Enabled());
    EXPECT_TRUE(Moved()) << "the camera is the game thread's";
    Frames(1);
    EXPECT_FALSE(Enabled());
    EXPECT_FALSE(Moved());
    EXPECT_EQ(Logs(), std::vector<std::string>{"first person (streamed out)"});
}

TEST_F(CameraBlockers, ADoubleThatNeverTakesTheLookTurnsThirdPersonOff) {
    SetDouble(2);
    TurnOn();
    // The wait for the look is counted in frames: after 298 it is still on, and the 299th gives
    // up. The camera stays at the eye meanwhile.
    Frames(298);
    EXPECT_TRUE(Enabled());
    Frames(1);
    EXPECT_FALSE(Enabled());
    EXPECT_FALSE(Moved());
    EXPECT_EQ(Logs(), std::vector<std::string>{"first person (no double)"});
}

TEST_F(CameraBlockers, WithoutADoubleThirdPersonGoesOffAtOnce) {
    SetDouble(3);
    TurnOn();
    // No frame is run before this check: a double that cannot be made is found while switching on,
    // without the long wait of the test above.
    EXPECT_FALSE(Enabled());
    EXPECT_FALSE(Moved());
    EXPECT_EQ(Logs(), std::vector<std::string>{"first person (no double)"});
}

TEST_F(CameraBlockers, ALookDoubleNotYetShownKeepsTheCameraAtTheEye) {
    SetDouble(1, true);
    TurnOn();
    Frames(10);
    EXPECT_TRUE(Enabled());
    EXPECT_FALSE(Moved()) << "the own first-person body has no head to look at";
    EXPECT_FALSE(Engine::ShowsThirdPersonBody());

    // Third person is switched off before the kind of double changes, so the next TurnOn makes a
    // new one instead of going on with the hidden one.
    CallMethodVoid(System(), "Disable", Engine::String("test"));
    SetDouble(1, false);
    TurnOn();
    Frames(2);
    EXPECT_TRUE(Moved()) << "a parts double walks beside the own body, shown from outside";
    EXPECT_TRUE(Engine::ShowsThirdPersonBody());
}

}  // namespace
}  // namespace ThirdPerson
