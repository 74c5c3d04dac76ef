// G at nobody and the own car's lock: which car it is, its menu on the page, the page's answers,
// and the lock toggled at once without the page.
#include <nlohmann/json.hpp>

#include "tests/cars/lock_fixture.h"

namespace Cars {
namespace {

using CarLock = LockSuite;

// The two values are bits of the flags field and are joined with |, so a car both locked and keyed
// has 3.
constexpr int kLocked = 1;
constexpr int kKeyed = 2;

TEST_F(CarLock, TheTargetIsTheKeyedCarSatInElseTheNearestKeyedWithinReach) {
    struct Case {
        const char* what;
        float distance;
        int flags;
        const char* kind;
        bool seated;
        bool found;
    };
    // The reach for a player on foot lies between 4 and 5 m. Sitting in the car does not replace
    // the key, and a key does not help with a car of kind "test".
    const Case cases[] = {
        {"keyed owned car 4 m away", 4.0f, kKeyed, "owned", false, true},
        {"keyed owned car 5 m away", 5.0f, kKeyed, "owned", false, false},
        {"owned car 2 m away without a key", 2.0f, 0, "owned", false, false},
        {"keyed owned car sat in", 0.0f, kKeyed | kLocked, "owned", true, true},
        {"owned car sat in without a key", 0.0f, kLocked, "owned", true, false},
        {"test car sat in", 0.0f, kKeyed, "test", true, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        // Clears what the case before recorded, so the commands compared belong to this case
        // alone.
        Defaults();
        std::string netId = std::to_string(900 + ++serial);
        Engine::Handle<Engine::Entity> car = Car(netId, {c.distance, 0, 0, 1}, c.flags, c.kind, serial);
        if (c.seated) Seat(car, "seat_front_left");
        // TryMenu tells whether a target was found. No page is ready in these cases, so a found
        // car is toggled at once by its uid: the first case expects "/lockcar 1".
        EXPECT_EQ(TryMenu(), c.found) << c.what;
        EXPECT_EQ(Commands(), c.found ? Lines{"/lockcar " + std::to_string(serial)} : Lines{}) << c.what << ": no page, toggled at once";
        // The player gets out before the car is removed, so the next case starts on foot.
        if (c.seated) Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
        Engine::RemoveWorldEntity(car->entityId);
    }
}

// The keyed car is 3 m away, within reach on foot. Sitting in a car without a key ends the search
// instead of falling back to it.
TEST_F(CarLock, SittingInAForeignCarNeverReachesTheKeyedOneOutside) {
    Car("501", {3, 0, 0, 1}, kKeyed);
    Engine::Handle<Engine::Entity> foreign = Car("502", {0, 0, 0, 1}, 0, "owned", 8);
    Seat(foreign, "seat_front_right");
    EXPECT_FALSE(TryMenu());
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(CarLock, TheMenuShowsTheLockStateAndItsPickTogglesAndCloses) {
    // The catalogue gives the title and the list names car 7, the uid that Car uses by default.
    // The plate in the menu is the one from the car's own line, NC-601, not the list's NC-1.
    Packet("VEH|CAT~Vehicle.v_standard2_archer_hella_player|Archer Hella|30000|std");
    Packet("VEH|LIST~7|Vehicle.v_standard2_archer_hella_player|NC-1|out|1|0");
    Car("601", {2, 0, 0, 1}, kKeyed | kLocked);
    PageReady(true);
    ASSERT_TRUE(TryMenu());
    ASSERT_EQ(Emitted("menu:open").size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(Emitted("menu:open")[0]), nlohmann::json::parse(R"({"owner":"car","title":"Archer Hella","tech":"",
        "lines":["NC-601","Сейчас закрыта"],"items":["Открыть машину"]})"));
    EXPECT_EQ(Focus(), std::vector<bool>{true});
    EXPECT_EQ(Commands(), Lines{}) << "the page decides";

    // A menu of one item accepts only "0". The second text starts with a valid index and must
    // still be refused as a whole; its line break is logged as an escape, so it cannot start a log
    // line of its own.
    FromPage("car:pick", "1");
    FromPage("car:pick", "0\n[x] forged");
    EXPECT_EQ(Commands(), Lines{}) << "no such item";
    EXPECT_EQ(Bundle().TaggedLogs("[cars] "), (Lines{"lock menu pick dropped: \"1\"", "lock menu pick dropped: \"0\\n[x] forged\""}))
        << "one line each, the page's text quoted";
    EXPECT_TRUE(Emitted("menu:close").empty());
    // The pick sends the command, tells the page to close and releases the focus, in contrast to
    // the refused picks, which left the menu open.
    FromPage("car:pick", "0");
    EXPECT_EQ(Commands(), Lines{"/lockcar 7"});
    EXPECT_EQ(Emitted("menu:close"), Lines{R"({"owner":"car"})"});
    EXPECT_EQ(Focus(), (std::vector<bool>{true, false}));
    FromPage("car:pick", "0");
    EXPECT_EQ(Commands(), Lines{"/lockcar 7"}) << "a closed menu picks nothing";
}

// No catalogue or list is sent, so the title falls back to the general word for a car. The flags
// lack the lock bit, so the one item offers to lock it.
TEST_F(CarLock, AnUnlistedOpenCarIsAMachineToLockAndTheCloseReleasesTheFocus) {
    Car("602", {0, 3, 0, 1}, kKeyed, "owned", 12);
    PageReady(true);
    ASSERT_TRUE(TryMenu());
    nlohmann::json menu = nlohmann::json::parse(Emitted("menu:open").at(0));
    EXPECT_EQ(menu["title"], "Машина");
    EXPECT_EQ(menu["lines"], nlohmann::json::parse(R"(["NC-602","Сейчас открыта"])"));
    EXPECT_EQ(menu["items"], nlohmann::json::parse(R"(["Закрыть машину"])"));
    // The page has already closed its menu, so the script only releases the focus and forgets the
    // menu; the pick that follows finds nothing to act on.
    FromPage("car:close", "");
    EXPECT_EQ(Focus(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(Emitted("menu:close").empty()) << "the page closed itself";
    FromPage("car:pick", "0");
    EXPECT_EQ(Commands(), Lines{});
}

}  // namespace
}  // namespace Cars
