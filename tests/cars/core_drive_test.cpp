// The test drive: its warnings, the player taken out of the test car when the time is up and
// brought back 1.5 s later facing as before, and a second drive refused while one runs.
#include <cstdio>

#include "platform/engine/rotations.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/cars/core_fixture.h"

namespace Cars {
namespace {

class CoreDrive : public CoreSuite {
protected:
    // The server's test car under that network id, the player at the wheel.
    Engine::Handle<Engine::Entity> SeatInTestCar(const std::string& netId) {
        Engine::Handle<Engine::Entity> car = Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.StandInCar"), {0, 3, 0, 1}, {0, 0, 0, 1}, netId);
        EXPECT_TRUE(car);
        Engine::StepWorld(0.0f);
        EXPECT_TRUE(Engine::SeatCharacter(Engine::Handle<Engine::Entity>(Engine::LocalPlayer().Get()), car->entityId, Engine::CName("seat_front_left")));
        Answer("NetworkGameSystem.ResolveRemoteEntity", {{"hash", car->entityId.hash}});
        return car;
    }
    // The player's moves noted by the teleport seam ("unmount", "teleport x y z yaw a").
    Lines Moves() {
        Lines moves;
        for (const std::string& note : Bundle().Notes()) {
            if (note == "unmount" || note.starts_with("teleport ")) moves.push_back(note);
        }
        return moves;
    }
    static void Face(float yaw) {
        Engine::EulerAngles angles{};
        angles.Yaw = yaw;
        Engine::LocalPlayer()->SetWorldOrientation(Engine::ToQuaternion(angles));
    }

    // Frames for that long; each message shown meanwhile with its seconds, in order.
    Lines MessagesFor(double seconds) {
        Lines shown;
        MarkMessages();
        for (double t = 0; t < seconds; t += kFrame) {
            Wait(kFrame);
            if (MessageText() != "-") {
                shown.push_back(MessageText() + " (" + std::to_string(static_cast<int>(Message()->duration)) + " s)");
                MarkMessages();
            }
        }
        return shown;
    }
    // Frames until the teleport seam noted that many moves; the seconds it took (-1 past the limit).
    double UntilMoves(size_t count, double limit) {
        for (double t = 0; t < limit; t += kFrame) {
            if (Moves().size() >= count) return t;
            Wait(kFrame);
        }
        return -1;
    }
    static std::string Teleport(Engine::Vector4 at, const char* yaw) {
        char text[96];
        std::snprintf(text, sizeof text, "teleport %.2f %.2f %.2f yaw %s", at.X, at.Y, at.Z, yaw);
        return text;
    }
};

TEST_F(CoreDrive, AFortyFiveSecondDriveWarnsTwiceThenTakesThePlayerOutAndBack) {
    Packet("VEH|CAT~Vehicle.v_x|Quadra|1|sport");
    SeatInTestCar("77");
    Engine::Vector4 start = Engine::LocalPlayer()->WorldPosition();
    Packet("VEH|TEST|Vehicle.v_x|45|77");
    ASSERT_TRUE(Message());
    EXPECT_EQ(MessageText(), "Тест-драйв Quadra: 45 секунд");
    EXPECT_FLOAT_EQ(Message()->duration, 5.0f);
    Engine::LocalPlayer()->SetWorldPosition({300, 40, 2, 1});
    Face(90);
    EXPECT_EQ(MessagesFor(44.9), (Lines{"Тест-драйв: осталось 30 с (2 s)", "Тест-драйв: осталось 10 с (2 s)"}));
    EXPECT_EQ(Moves(), Lines{});
    double out = UntilMoves(1, 0.5);
    EXPECT_GE(out, 0) << "out of the test car within a tick of the end";
    EXPECT_EQ(Moves(), Lines{"unmount"});
    MarkMessages();
    double back = UntilMoves(2, 2.0);
    EXPECT_GE(back, 1.5 - kFrame / 2);
    EXPECT_LE(back, 1.5 + 0.3 + kFrame / 2) << "1.5 s later, within a tick";
    EXPECT_EQ(Moves(), (Lines{"unmount", Teleport(start, "90.00")})) << "back where the drive began, facing as before";
    EXPECT_EQ(MessageText(), "Тест-драйв окончен, вы вернулись в автосалон");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
    EXPECT_EQ(MessagesFor(40), Lines{}) << "nothing after the return";
    EXPECT_EQ(Moves().size(), 2u);
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(CoreDrive, ASecondDriveWhileOneRunsIsIgnoredAndAPlayerOnFootOnlyReturns) {
    Packet("VEH|TEST|Vehicle.v_x|12|77");
    EXPECT_EQ(MessageText(), "Тест-драйв x: 12 секунд");
    Packet("VEH|TEST|Vehicle.v_y|40|78");
    EXPECT_EQ(MessageText(), "Тест-драйв x: 12 секунд");
    Engine::LocalPlayer()->SetWorldPosition({50, 0, 0, 1});
    Face(45);
    EXPECT_EQ(MessagesFor(11.5), Lines{"Тест-драйв: осталось 10 с (2 s)"});
    EXPECT_EQ(MessagesFor(2.5), Lines{"Тест-драйв окончен, вы вернулись в автосалон (4 s)"});
    EXPECT_EQ(Moves(), Lines{Teleport({0, 0, 0, 1}, "45.00")}) << "on foot nobody is taken out of a car";
    Packet("VEH|TEST|Vehicle.v_y||78");
    EXPECT_EQ(MessageText(), "Тест-драйв y: 60 секунд") << "after the return a new drive starts, 60 s by default";
}

// The whole visit by the server's texts: the showroom's points and menu, the page's test drive, and
// the drive's return to where the visit began rather than to where the drive began.
TEST_F(CoreDrive, ADriveTakenInTheShowroomReturnsToWhereTheVisitBegan) {
    Bundle().SetKnob("probe.teleport.moves", 1);
    PageReady(true);
    Packet("VEH|CAT~Vehicle.StandInCar|Stand-in|100|economy");
    Engine::LocalPlayer()->SetWorldPosition({3, 4, 0, 1});
    Face(30);
    Packet("VEH|SHOW|10|0|0|2|0|1|1");
    Packet("VEH|MENU|dealer");
    ASSERT_TRUE(Method<bool>(Vehicles(), "IsInShowroom"));
    EXPECT_EQ(Emitted("dealer:open").size(), 1u);
    Call(Vehicles(), "OnWeb", Engine::String("dealer:test"), Engine::String("Vehicle.StandInCar"));
    EXPECT_FALSE(Method<bool>(Vehicles(), "IsInShowroom"));
    EXPECT_EQ(Commands(), Lines{"/testdrive Vehicle.StandInCar"});

    SeatInTestCar("91");
    size_t before = Moves().size();
    Packet("VEH|TEST|Vehicle.StandInCar|12|91");
    Engine::LocalPlayer()->SetWorldPosition({200, 0, 0, 1});
    Face(90);
    Wait(12.0);
    ASSERT_GE(UntilMoves(before + 2, 2.5), 0);
    Lines moves = Moves();
    EXPECT_EQ(moves.size(), before + 2);
    EXPECT_EQ(moves.back(), Teleport({3, 4, 0, 1}, "90.00")) << "the showroom's return point, facing as the player does";
}

TEST_F(CoreDrive, TheDealershipHintIsOnlyForAPlayerOnFoot) {
    Packet("PLACES~1|cardealer||0|4|0|Rayfield");
    SeatInTestCar("77");
    Packet("VEH|LIST");
    Wait(0.4);
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestCoreHint"), Engine::String(""));
    Key(kF);
    EXPECT_EQ(Commands(), Lines{});
}

}  // namespace
}  // namespace Cars
