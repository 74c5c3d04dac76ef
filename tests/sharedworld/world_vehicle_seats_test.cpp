// Who sits where: getting in asks the server or puts the player out again, door use of networked
// cars goes to the server unless the game may seat the player itself, mounting waits for a
// loading car and a busy player within bounds, and J asks for the nearest car.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/slot_component.h"
#include "platform/engine/state_machines.h"
#include "platform/engine/vehicle_component.h"
#include "platform/engine/vehicle_component_ps.h"
#include "platform/engine/vehicle_door_use.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_vehicles_fixture.h"

namespace SharedWorld {
namespace {

using Lines = std::vector<std::string>;

// The flags in the car lines are bits: 1 locks the car, 2 gives the player its key, and 4 sends
// even a key holder to the server. The key outweighs the lock, so 3 is treated like 2, while 6 has
// to ask as 0 does.
class WorldVehicleSeats : public WorldVehicles {
protected:
    // True means that the cars' system has dealt with the use, be it by a request, a message or by
    // ignoring it; false leaves the door to the game.
    bool DoorUse(const Engine::Handle<Engine::Entity>& car, const char* slot) {
        return CallMethod<bool>(Cars(), "HandleDoorUse", Engine::Handle<Engine::IScriptable>(car.Get()), Engine::CName(slot));
    }

    void Mount(const std::string& id, const char* seat) {
        CallMethodVoid(Cars(), "MountLocal", Engine::String(id), Engine::CName(seat), 0, 0);
    }

    // Asked for the front right seat of the car, the player sits in `seat` ("" on foot) and sees
    // `shown`; then he gets out again.
    void ExpectSeatForTheFrontRight(const std::string& id, const std::string& seat, const char* shown) {
        // Messages from spawning the car or from an earlier case would otherwise be compared with
        // `shown`.
        Recording().Clear();
        Mount(id, "seat_front_right");
        // The mount takes effect in a frame, not within the call, so the seat is read after one.
        Frames(1, 0.016);
        std::optional<Engine::SeatTaken> taken = Engine::SeatOf(*Engine::LocalPlayer().Get());
        EXPECT_EQ(taken ? taken->seat : "", seat);
        EXPECT_EQ(Shown(), shown);
        // Getting out also needs its frame; without it the next case would start with a seated
        // player, and mounting waits for such a player.
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
        Frames(1, 0.016);
    }
};

TEST_F(WorldVehicleSeats, DoorUseOfANetworkedCar) {
    struct Case {
        int flags;
        const char* kind;
        const char* slot;
        bool handled;
        Lines sent;
        const char* shown;
    };
    // Traffic is taken with /wv_take, a locked car without the key gets the message, and a car
    // with the key is left to the game. The rest ask with /wv_seat, which names the seat unless it
    // is the front left one or None: "seat_back_left" gives "/wv_seat 80 seat_back_left",
    // "seat_front_left" gives plain "/wv_seat 80".
    const std::vector<Case> cases = {
        {0, "traffic", "seat_front_left", true, {"/wv_take 80"}, ""},
        {1, "owned", "seat_front_left", true, {}, "Машина закрыта"},
        {1, "owned", "seat_back_left", true, {}, "Машина закрыта"},
        {3, "owned", "seat_front_left", false, {}, ""},
        {2, "owned", "seat_back_right", false, {}, ""},
        {0, "owned", "seat_front_left", true, {"/wv_seat 80"}, ""},
        {0, "owned", "None", true, {"/wv_seat 80"}, ""},
        {0, "owned", "seat_back_left", true, {"/wv_seat 80 seat_back_left"}, ""},
        {6, "owned", "seat_front_right", true, {"/wv_seat 80 seat_front_right"}, ""},
    };
    Engine::Handle<Engine::Entity> car = SpawnCar("80");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.kind + " " + c.slot);
        // The same car runs through all the cases, as a new line for a known id replaces its flags
        // and kind.
        CarLine("80", c.flags, c.kind);
        Recording().Clear();
        EXPECT_EQ(DoorUse(car, c.slot), c.handled);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Shown(), c.shown);
        // HandleDoorUse seats nobody itself, not even when it leaves the door to the game.
        EXPECT_EQ(SeatedIn().Get(), nullptr);
    }
}

TEST_F(WorldVehicleSeats, DoorUseIsLeftToTheGameForLocalCarsAndSwallowedWhileSeated) {
    Engine::Handle<Engine::Entity> car = SpawnCar("81");
    CarLine("81", 0, "traffic");
    // The system has a record of the car, yet the answer of IsRemoteEntity decides: a local car is
    // the game's.
    Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(false));
    EXPECT_FALSE(DoorUse(car, "seat_front_left"));
    Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(true));
    Engine::Handle<Engine::Entity> mine = SpawnCar("82", {-5, 0, 0, 1});
    CarLine("82", 2, "owned");
    Seat(mine, "seat_front_left");
    Recording().Clear();
    // On foot this use would send /wv_take 81. Seated in another car, the player gets true and no
    // request, so the game does not act on the door either.
    EXPECT_TRUE(DoorUse(car, "seat_front_left"));
    EXPECT_TRUE(Sent().empty());
}

// The enter choice at a door, raised on the car's mountable component as the game raises it.
TEST_F(WorldVehicleSeats, ADoorsEnterChoiceGoesToTheServerOrSeatsThePlayer) {
    struct Case {
        int flags;
        const char* kind;
        Lines sent;
        const char* shown;
        bool seated;
    };
    // The last case is the one where the game seats the player: he holds the key, so the door is
    // left to the game and the server is told afterwards with /wv_enter. In the others the request
    // or the message takes the place of sitting down.
    const std::vector<Case> cases = {
        {1, "owned", {}, "Машина закрыта", false},
        {0, "traffic", {"/wv_take 95"}, "", false},
        {0, "owned", {"/wv_seat 95"}, "", false},
        {2, "owned", {"/wv_enter 95 seat_front_left"}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.kind);
        Engine::Handle<Engine::Entity> car = SpawnCar("95");
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
        CarLine("95", c.flags, c.kind);
        Recording().Clear();
        ASSERT_TRUE(Engine::UseCarDoor(car, Engine::CName("seat_front_left")));
        Frames(2, 0.016);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(SeatedIn().Get() == car.Get(), c.seated);
        // The system hears of the unmount, the player is put out and the car is removed, so that
        // the next case can spawn 95 anew and begin on foot.
        CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
        Frames(1, 0.016);
        Engine::RemoveWorldEntity(car->entityId);
    }
}

// A door interaction other than the way in, on a networked car, goes to the server as a door use
// before the game's handler; the way in and local cars are the game's.
TEST_F(WorldVehicleSeats, ADoorInteractionOfANetworkedCarAsksTheServer) {
    struct Case {
        bool networked;
        const char* choice;
        const char* slot;
        Lines sent;
    };
    // A door use is sent for a seat's door with a choice other than the way in. The enter choice
    // sends nothing at this point, the trunk is no seat, and a local car is skipped whatever the
    // choice.
    const std::vector<Case> cases = {
        {true, "ForceOpen", "seat_back_left", {"/wv_seat 96 seat_back_left"}},
        {true, "ForceOpen", "seat_front_left", {"/wv_seat 96"}},
        {true, Engine::kEnterChoice, "seat_back_left", {}},
        {true, "ForceOpen", "trunk", {}},
        {false, "ForceOpen", "seat_back_left", {}},
    };
    Engine::Handle<Engine::Entity> car = SpawnCar("96");
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    CarLine("96", 0, "owned");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + c.slot + (c.networked ? "" : " local"));
        Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(c.networked));
        Recording().Clear();
        ASSERT_TRUE(Engine::UseCarDoorInteraction(car, Engine::CName(c.slot), c.choice));
        EXPECT_EQ(Sent(), c.sent);
    }
}

// The server says who sits in its cars: the game forcing the occupants out of one is dropped.
TEST_F(WorldVehicleSeats, TheGameForcesThePlayerOutOfLocalCarsOnly) {
    for (bool networked : {true, false}) {
        SCOPED_TRACE(networked ? "networked" : "local");
        Engine::Handle<Engine::Entity> car = SpawnCar("97");
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
        CarLine("97", 2, "owned");
        Seat(car, "seat_front_left");
        ASSERT_EQ(SeatedIn().Get(), car.Get());
        Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(networked));
        // The helper must succeed in both rounds, so a player who stays seated shows that the
        // request was dropped and not that it was never made.
        ASSERT_TRUE(Engine::ForceCarOccupantsOut(car));
        Frames(1, 0.016);
        EXPECT_EQ(SeatedIn().Get() == car.Get(), networked);
        // A programmed answer holds until it is replaced, so the local round's false would
        // otherwise still apply while the player is being put out.
        Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(true));
        CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
        Frames(1, 0.016);
        Engine::RemoveWorldEntity(car->entityId);
    }
}

// A server car's door offers no force, and a locked one, or one whose force was taken, the way
// in instead, which asks the server; local cars and cars outside a session offer what the game does.
TEST_F(WorldVehicleSeats, ADoorOfANetworkedCarOffersTheWayInInsteadOfForce) {
    const Engine::CName enter(Engine::kEnterChoice), demolition(Engine::kDemolitionAction), engineering(Engine::kEngineeringAction);
    struct Case {
        bool active, networked, locked, skilled;
        std::vector<Engine::CName> offered;
    };
    // In a session a networked car offers the way in for every mix of lock and skill. If either
    // condition is missing, the game's own rule shows: an open car offers the way in, a locked one
    // offers both kinds of force to a skilled player and nothing to an unskilled one.
    const std::vector<Case> cases = {
        {true, true, false, false, {enter}},
        {true, true, false, true, {enter}},
        {true, true, true, true, {enter}},
        {true, true, true, false, {enter}},
        {true, false, true, true, {demolition, engineering}},
        {true, false, true, false, {}},
        {true, false, false, true, {enter}},
        {false, true, true, true, {demolition, engineering}},
        {false, true, true, false, {}},
    };
    Engine::Handle<Engine::Entity> car = SpawnCar("98");
    // Locked and without the key for the player, and still the way in is offered: the refusal
    // comes when the door is used, not when it is looked at.
    CarLine("98", 1, "owned");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + std::to_string(c.networked) + std::to_string(c.locked) + std::to_string(c.skilled));
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(c.active));
        Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(c.networked));
        ASSERT_TRUE(Engine::LockCarDoors(car, c.locked));
        // Looking at a door is what fills its choices, so the session, the network answer and the
        // lock are set beforehand. The check after the loop shows the other side: the front left
        // door, never looked at, has none.
        ASSERT_TRUE(Engine::LookAtCarDoor(car, Engine::CName("seat_back_left"), c.skilled));
        EXPECT_EQ(Engine::CarDoorChoices(car, Engine::CName("seat_back_left")), c.offered);
    }
    EXPECT_TRUE(Engine::CarDoorChoices(car, Engine::CName("seat_front_left")).empty());
}

TEST_F(WorldVehicleSeats, AServerCarHasNoQuickHacksInASession) {
    struct Case {
        bool active, networked;
        int hacks;
    };
    // Two is what the game offers by itself. The list is emptied when both conditions hold, and no
    // car line is sent for 99, so the result does not depend on a record of the car.
    const std::vector<Case> cases = {{true, true, 0}, {true, false, 2}, {false, true, 2}};
    Engine::Handle<Engine::Entity> car = SpawnCar("99");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + std::to_string(c.networked));
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(c.active));
        Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(c.networked));
        EXPECT_EQ(CallGlobal<int32_t>("Vantorel.Tests.Cars.TestQuickHackCount", Engine::CarPersistentState(car)), c.hacks);
    }
}

// A forced door of a server car is a door use that asks the server and leaves the door shut and
// the player outside; a local car's door opens and seats him.
TEST_F(WorldVehicleSeats, AForcedDoorOfANetworkedCarIsADoorUse) {
    struct Case {
        bool networked;
        int flags;
        const char* action;
        Lines sent;
        const char* shown;
        bool forced;  // the door opened and the player sat down
    };
    // The networked cases follow the rules of a door use: locked gives the message, open without
    // the key asks for the seat. With the key nothing is sent, but force still neither opens the
    // door nor seats the player. The local cases are locked too, and there the force works.
    const std::vector<Case> cases = {
        {true, 1, Engine::kDemolitionAction, {}, "Машина закрыта", false},
        {true, 1, Engine::kEngineeringAction, {}, "Машина закрыта", false},
        {true, 0, Engine::kDemolitionAction, {"/wv_seat 87 seat_back_left"}, "", false},
        {true, 2, Engine::kEngineeringAction, {}, "", false},
        {false, 1, Engine::kDemolitionAction, {}, "", true},
        {false, 1, Engine::kEngineeringAction, {}, "", true},
    };
    // The ids run from 85 to 90, which is why the third case expects 87. Reusing one id would
    // leave a local case with the record of a networked car.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // A local car is one the server never told of.
        const std::string id = std::to_string(85 + i);
        Engine::Handle<Engine::Entity> car = SpawnCar(id);
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
        Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(c.networked));
        if (c.networked) CarLine(id, c.flags, "owned");
        // The record's lock flag does not lock the doors in this setup, so they are locked to
        // match it.
        Engine::LockCarDoors(car, c.flags & 1);
        Recording().Clear();
        ASSERT_TRUE(Engine::ForceCarDoor(car, Engine::CName("seat_back_left"), c.action));
        Frames(2, 0.016);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Engine::IsCarDoorOpen(car, Engine::CName("seat_back_left")), c.forced);
        EXPECT_EQ(SeatedIn().Get() == car.Get(), c.forced);
        Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
        Frames(1, 0.016);
        Engine::RemoveWorldEntity(car->entityId);
    }
}

// In a session a passenger switches seats only on the way out; outside one the game decides.
TEST_F(WorldVehicleSeats, SwitchingSeatsNeedsBothExitRequestsInASession) {
    struct Case {
        bool active;
        std::optional<bool> switchExit, exitAfterSwitch;
        bool allowed;
    };
    // An unset request counts like a refused one: in a session both must be present and true, so
    // true with nothing beside it is not enough. Outside a session neither is needed.
    const std::vector<Case> cases = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, true, false},
        {true, true, std::nullopt, false},
        {true, std::nullopt, std::nullopt, false},
        {false, std::nullopt, std::nullopt, true},
    };
    Engine::Handle<Engine::IScriptable> transition = Engine::NewState("VehicleTransition");
    ASSERT_TRUE(transition);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.switchExit.value_or(-1)) + " " +
                     std::to_string(c.exitAfterSwitch.value_or(-1)));
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(c.active));
        // The parameters are permanent, so a shared context would carry the values of one case
        // into those that leave them unset.
        Engine::Handle<Engine::IScriptable> context = Engine::NewStateContext();
        if (c.switchExit) CallMethodVoid(context, "SetPermanentBoolParameter", Engine::CName("validSwitchSeatExitRequest"), *c.switchExit);
        if (c.exitAfterSwitch) {
            CallMethodVoid(context, "SetPermanentBoolParameter", Engine::CName("validExitAfterSwitchRequest"), *c.exitAfterSwitch);
        }
        Engine::Handle<Engine::IScriptable> scriptInterface = Engine::NewStateScriptInterface({}, {});
        EXPECT_EQ(CallMethod<bool>(transition, "PassangerSwitchSeatsCondition", context, scriptInterface), c.allowed);
    }
}

TEST_F(WorldVehicleSeats, GettingInTellsTheServerOrPutsThePlayerOut) {
    struct Case {
        int flags;
        const char* seat;
        Lines sent;
        bool drives;
        bool seatedAfter;
        const char* shown;
    };
    // A seat the player may have is reported with /wv_enter, and DriveRemote is called just for
    // the wheel. A locked car puts him out with the message. The wheel without the key, or with
    // flag 4 set, also puts him out but asks with /wv_seat, leaving the choice of seat to the
    // server.
    const std::vector<Case> cases = {
        {2, "seat_front_left", {"/wv_enter 90 seat_front_left"}, true, true, ""},
        {0, "seat_back_left", {"/wv_enter 90 seat_back_left"}, false, true, ""},
        {1, "seat_back_left", {}, false, false, "Машина закрыта"},
        {0, "seat_front_left", {"/wv_seat 90"}, false, false, ""},
        {6, "seat_front_left", {"/wv_seat 90"}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.seat);
        Engine::Handle<Engine::Entity> car = SpawnCar("90");
        Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
        CarLine("90", c.flags, "owned");
        ClockTimers();
        Recording().Clear();
        Seat(car, c.seat);
        // The request and the driving are checked right after sitting down, before any frame,
        // while being put out takes until the frames below.
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(!CallsOf("NetworkGameSystem.DriveRemote").empty(), c.drives);
        // These 0.4 seconds give a refused player time to be out again, and show that an accepted
        // one stays in.
        Frames(4, 0.1);
        EXPECT_EQ(SeatedIn().Get() == car.Get(), c.seatedAfter);
        EXPECT_EQ(Shown(), c.shown);
        CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
        Engine::RemoveWorldEntity(car->entityId);
    }
}

TEST_F(WorldVehicleSeats, GettingOutFreesTheSeatOnceAndATeleportToo) {
    Engine::Handle<Engine::Entity> car = SpawnCar("91");
    CarLine("91", 2, "owned");
    Seat(car, "seat_front_left");
    Recording().Clear();
    CallMethodVoid(Cars(), "PutOut", Engine::String(""));
    Frames(1, 0.016);
    // The unmount arrives after PutOut has already freed the seat, as the game reports it too. It
    // must not send a second /wv_exit or stop the driving twice.
    CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
    EXPECT_EQ(Sent(), (Lines{"/wv_exit 91"}));
    EXPECT_EQ(CallsBeginning("NetworkGameSystem.DriveRemote").size(), 1u);

    Seat(car, "seat_front_left");
    Recording().Clear();
    // Here the player leaves the seat behind the system's back, with neither PutOut nor
    // OnLocalUnmount, as in a teleport. A frame alone does not reveal it; the next tick finds him
    // gone, sends the exit and stops the driving.
    Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
    Frames(1, 0.016);
    EXPECT_TRUE(Sent().empty());
    Ticks(1);
    EXPECT_EQ(Sent(), (Lines{"/wv_exit 91"}));
    ASSERT_EQ(CallsBeginning("NetworkGameSystem.DriveRemote").size(), 1u);
    EXPECT_NE(CallsBeginning("NetworkGameSystem.DriveRemote").front().find("false"), std::string::npos);
    // Once noticed, the seat is forgotten, so further ticks stay silent.
    Ticks(1);
    EXPECT_EQ(Sent(), (Lines{"/wv_exit 91"}));
}

TEST_F(WorldVehicleSeats, MountingWaitsForALoadingCarWithinBounds) {
    ClockTimers();
    // Nothing with this id is in the world yet. The request is kept and the player told to wait;
    // the car turns up after 10 frames of 0.25, so 2.5 seconds later, and he is in it within one
    // more second.
    Mount("92", "seat_front_right");
    EXPECT_EQ(Shown(), "Машина ещё прогружается, сейчас сядем");
    Frames(10, 0.25);
    Engine::Handle<Engine::Entity> car = SpawnCar("92");
    Frames(4, 0.25);
    EXPECT_EQ(SeatedIn().Get(), car.Get());

    Mount("93", "seat_front_right");
    // This car never appears, and by 17.5 seconds the wait has ended with a message. The failed
    // request does not touch the seat he holds in the other car.
    Frames(70, 0.25);
    EXPECT_EQ(Shown(), "Машина не прогрузилась, попробуйте ещё раз");
    EXPECT_EQ(SeatedIn().Get(), car.Get());
}

TEST_F(WorldVehicleSeats, MountingWaitsWhileThePlayerSitsInAnotherCar) {
    ClockTimers();
    Engine::Handle<Engine::Entity> first = SpawnCar("94");
    Engine::Handle<Engine::Entity> second = SpawnCar("95", {-5, 0, 0, 1});
    Mount("94", "seat_front_left");
    Frames(1, 0.25);
    // He is not pulled out of the first car for the second. The request waits for him to leave and
    // is given up within 5 seconds.
    Mount("95", "seat_front_left");
    Frames(20, 0.25);
    EXPECT_EQ(SeatedIn().Get(), first.Get());
    EXPECT_TRUE(HasLog("[wv] still seated in another car, seat in 95 given up"));

    // The same request again, but now he gets out after half a second, while it is still waiting,
    // and it then seats him without being repeated.
    Mount("95", "seat_front_left");
    Frames(2, 0.25);
    CallMethodVoid(Cars(), "PutOut", Engine::String(""));
    Frames(4, 0.25);
    EXPECT_EQ(SeatedIn().Get(), second.Get());
}

TEST_F(WorldVehicleSeats, ATakenSeatFallsBackToTheNextFreeOne) {
    struct Case {
        std::vector<const char*> taken;
        std::string seat;  // the player's; "" on foot
        const char* shown;
    };
    // From the front right the search goes to the back left and then the back right, whatever
    // order the seats were taken in. The driver's seat is not handed out: it is free in the last
    // case, and the player is still told that there is no room.
    const std::vector<Case> cases = {
        {{}, "seat_front_right", ""},
        {{"seat_front_right"}, "seat_back_left", ""},
        {{"seat_front_right", "seat_back_left"}, "seat_back_right", ""},
        {{"seat_back_right", "seat_front_right", "seat_back_left"}, "", "Свободных мест нет"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = std::to_string(110 + i);
        SpawnCar(id);
        for (size_t k = 0; k < cases[i].taken.size(); ++k) {
            // Copies need ids that differ across cases, as they stay in the world: the third case
            // uses 320 and 321, the fourth 330 to 332.
            const std::string copy = std::to_string(300 + 10 * i + k);
            SpawnCopy(copy, {0, 0, 0, 1});
            CallGlobalVoid("Vantorel.Tests.Cars.TestSeatCopy", Engine::String(id), Engine::String(copy), Engine::CName(cases[i].taken[k]));
        }
        ExpectSeatForTheFrontRight(id, cases[i].seat, cases[i].shown);
    }
}

TEST_F(WorldVehicleSeats, ASeatTheCarsOccupantSlotsLackFallsBackToOneTheyHave) {
    struct Case {
        std::vector<const char*> slots;
        std::string seat;  // the player's; "" on foot
        const char* shown;
    };
    // A missing slot is passed over like a taken seat. The first car lacks both the front right
    // and the back left, so the player ends up in the back right; the last has just the driver's
    // slot, which is not given to him.
    const std::vector<Case> cases = {
        {{"seat_front_left", "seat_back_right"}, "seat_back_right", ""},
        {{"seat_front_left", "seat_front_right"}, "seat_front_right", ""},
        {{"seat_front_left"}, "", "Свободных мест нет"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Built by hand so that the case can choose the occupant slots.
        Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
        car->entityId = Engine::EntityID{0x5100 + i};
        car->networkId = std::to_string(120 + i);
        car->SetWorldPosition({5, 0, 0, 1});
        Engine::Handle<Engine::SlotComponent> slots = Engine::MakeHandle<Engine::SlotComponent>();
        slots->name = Engine::NamePool::Add(Engine::kOccupantSlots);
        // The car holds the component, so the link back is weak; a strong one would keep both
        // alive for good.
        slots->owner = Engine::WeakHandle<Engine::Entity>(Engine::Handle<Engine::Entity>(car.Get()));
        for (const char* slot : cases[i].slots) slots->slots[Engine::NamePool::Add(slot).hash] = {0, 0, 0.45f, 0};
        car->AddComponent(slots);
        // The car enters the world complete, with its slots attached, so the mount never meets it
        // without them.
        Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(car.Get()));
        ExpectSeatForTheFrontRight(car->networkId, cases[i].seat, cases[i].shown);
    }
}

TEST_F(WorldVehicleSeats, OutsideASessionTheSeatReachesNeitherTheServerNorTheCar) {
    Engine::Handle<Engine::Entity> car = SpawnCar("125");
    CarLine("125", 2, "owned");
    // In a session this same car and seat would send /wv_enter 125 seat_front_left and call
    // DriveRemote. The game's own seating is not affected.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    Recording().Clear();
    Seat(car, "seat_front_left");
    EXPECT_EQ(SeatedIn().Get(), car.Get());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(CallsOf("NetworkGameSystem.DriveRemote").empty());
}

TEST_F(WorldVehicleSeats, JAsksForTheNearestKnownCarWithinSixMetres) {
    struct Case {
        std::vector<std::pair<std::string, Engine::Vector4>> cars;
        Lines sent;
    };
    // The player stands at y = -50, so the first three cars are 5.5, 4 and 0.5 metres away and 102
    // is nearest. 103 is 7 metres off, beyond the limit, and is treated like no car at all: the
    // request goes out without an id and the server has to choose.
    const std::vector<Case> cases = {
        {{{"100", {0, -44.5f, 0, 1}}, {"101", {0, -46, 0, 1}}, {"102", {0, -50.5f, 0, 1}}}, {"/wv_seat 102"}},
        {{{"103", {0, -43, 0, 1}}}, {"/wv_seat"}},
        {{}, {"/wv_seat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.front());
        Engine::ClearWorldEntities();
        // Clearing the world takes the player along, so he is put back at the spot the distances
        // are measured from. The records of earlier cars remain, but without a loaded car they are
        // not picked.
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, -50, 0, 1});
        for (const auto& [id, at] : c.cars) {
            SpawnCar(id, at);
            CarLine(id, 0, "owned");
        }
        Recording().Clear();
        CallMethodVoid(Cars(), "BenchKey", Engine::String("j"));
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(WorldVehicleSeats, JDoesNothingWhileSeated) {
    Engine::Handle<Engine::Entity> car = SpawnCar("104");
    CarLine("104", 2, "owned");
    Seat(car, "seat_front_left");
    // Drops the /wv_enter from sitting down. On foot the request would send /wv_seat even with no
    // car near, so an empty list is down to the player being seated.
    Recording().Clear();
    CallMethodVoid(Cars(), "RequestPassenger");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace SharedWorld
