// The copies' health and the driven car's dents as the server hears of them: a copy takes the
// server's health first, then only real falls below it are reported, and the dent grid goes out
// when it changed, never as the all-zero grid of a fresh car. Copies show the parts, dents and
// flat tires the server keeps, once, and again on a new copy. The driver's grid breaks the
// record's panes over their thresholds and sends the mask of them; copies break the server's panes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/vehicle_component.h"
#include "platform/engine/vehicle_glass.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_vehicles_fixture.h"

namespace SharedWorld {
namespace {

// Exercises both directions of the damage sync. Lines such as WVHP, WVPART, WVTIRE, WVGRID and
// WVGLASS change what is kept for a car id, and ticks bring that onto the spawned copy. The other
// way round, changes on the engine's car come out as /wv_ lines in Sent, but dents, parts and
// glass only from the driver, set up here with flag 2 and the front left seat. Tests that go
// through several cars give each its own id and put the player out in between.
class WorldVehicleDamage : public WorldVehicles {
protected:
    // A server car at 80 per cent whose copy took the health and is confirmed.
    Engine::Handle<Engine::Entity> ConfirmedAt80(const std::string& id) {
        Engine::Handle<Engine::Entity> car = SpawnCar(id);
        CarLine(id, 0, "owned");
        Line("WVHP|" + id + "|80");
        Ticks(1);
        EXPECT_FLOAT_EQ(CarHealth(car), 80);
        // The copy already has its health after one tick, but falls are reported only once it is
        // confirmed, which these further ticks allow for. Clearing the recording afterwards lets
        // each case start from an empty Sent.
        Ticks(4);
        Recording().Clear();
        return car;
    }
};

TEST_F(WorldVehicleDamage, OnlyFallsBelowTheServersHealthAreReported) {
    struct Step {
        float health;
        std::vector<std::string> sent;
    };
    // A fall of 0.5 below the known health is too small to send. The second car rises to 95 and
    // falls to 81, still above 80, so nothing goes out. The third shows that a report moves the
    // mark: after 70.0 was sent, 69.5 is again only 0.5 lower.
    const std::vector<std::vector<Step>> cases = {
        {{79.5f, {}}, {78, {"/wv_hp 50 78.0"}}},
        {{95, {}}, {94.5f, {}}, {81, {}}, {79.5f, {}}},
        {{90, {}}, {70, {"/wv_hp 52 70.0"}}, {85, {}}, {69.5f, {}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Engine::Handle<Engine::Entity> car = ConfirmedAt80(std::to_string(50 + i));
        std::vector<std::string> sent;
        for (const Step& step : cases[i]) {
            SetCarHealth(car, step.health);
            Ticks(1);
            // The recording is not cleared between steps, so the expected lines pile up as well,
            // and a line sent twice would show.
            sent.insert(sent.end(), step.sent.begin(), step.sent.end());
            EXPECT_EQ(Sent(), sent) << step.health;
        }
    }
}

TEST_F(WorldVehicleDamage, AnUnconfirmedCopyIsHeldAtTheServersHealth) {
    Engine::Handle<Engine::Entity> car = SpawnCar("41");
    Line("WVHP|41|60");
    Ticks(2);
    // Two ticks are too few to confirm the copy. The fall to 30 is therefore undone on the next
    // tick and not told to the server.
    SetCarHealth(car, 30);
    Ticks(1);
    EXPECT_FLOAT_EQ(CarHealth(car), 60);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(WorldVehicleDamage, TheDriverSendsTheDentGridWhenItChanged) {
    const std::string zeros(60, '0');
    // Two hex digits make one cell, so 60 digits are 30 cells, and this grid has only cell 0
    // dented, to the full.
    const std::string dented = "ff" + std::string(58, '0');
    struct Case {
        std::vector<std::string> readings;
        std::vector<std::string> sent;
    };
    // The first car's zeros are not sent, and its dent goes out once though it is read twice.
    // After a dent, zeros are a real change and are sent. Readings of 59 or 61 digits are passed
    // over, and capitals are sent as small letters.
    const std::vector<Case> cases = {
        {{zeros, zeros, dented, dented}, {"/wv_grid 60 " + dented}},
        {{dented, zeros}, {"/wv_grid 61 " + dented, "/wv_grid 61 " + zeros}},
        {{std::string(59, 'f'), std::string(61, 'f'), "FF" + std::string(58, '0')}, {"/wv_grid 62 " + dented}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::string id = std::to_string(60 + i);
        Engine::Handle<Engine::Entity> car = SpawnCar(id);
        CarLine(id, 2, "owned");
        Seat(car, "seat_front_left");
        std::vector<nlohmann::json> readings(c.readings.begin(), c.readings.end());
        Program("NetworkGameSystem.VehicleGridHex", ScriptVM::Answer::Sequence(readings));
        Recording().Clear();
        // One reading is used up per tick, so the ticks match the length of the sequence.
        Ticks(static_cast<int>(c.readings.size()));
        std::vector<std::string> grids;
        for (const std::string& line : Sent()) {
            // Sent also holds other lines, such as the one for entering the car, so only the grids
            // are picked out.
            if (line.rfind("/wv_grid", 0) == 0) grids.push_back(line);
        }
        EXPECT_EQ(grids, c.sent);
        // Ends this drive on the scripts' side before the next row seats the player in another
        // car.
        CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
    }
}

TEST_F(WorldVehicleDamage, APassengerReportsNoDents) {
    Engine::Handle<Engine::Entity> car = SpawnCar("43");
    CarLine("43", 0, "owned");
    Seat(car, "seat_back_left");
    Program("NetworkGameSystem.VehicleGridHex", ScriptVM::Answer::Value("ff" + std::string(58, '0')));
    Ticks(2);
    // The grid is not even read for a passenger, so this is stricter than finding no line for it
    // in Sent.
    EXPECT_TRUE(CallsOf("NetworkGameSystem.VehicleGridHex").empty());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"/wv_enter 43 seat_back_left"}));
}

// What a copy shows: "parts | grid[0] grid[15] | tires".
std::string OnCopy(const Engine::Handle<Engine::Entity>& copy) {
    // The copy must be a vehicle, as the cast gives null for anything else and the result is used
    // unchecked.
    auto* car = dynamic_cast<Engine::VehicleObject*>(copy.Get());
    std::string parts;
    for (Engine::CName part : car->detachedParts) parts += (parts.empty() ? "" : ",") + Engine::NamePool::Text(part);
    char grid[32];
    // Two cells are enough, because the tests put their dents into cells 0 and 15 or fill the
    // whole grid.
    std::snprintf(grid, sizeof grid, "%.3f %.3f", car->deformation->grid[0], car->deformation->grid[15]);
    return parts + " | " + grid + " | " + std::to_string(car->brokenTires);
}

TEST_F(WorldVehicleDamage, ACopyShowsTheServersPartsDentsAndTiresOnceAndAgainWhenRespawned) {
    // "80" and 28 zeros fill cells 0 to 14, so "ff" lands in cell 15. On the copy 0x80 becomes 128
    // / 255 = 0.502 and 0xff becomes 1.000.
    const std::string grid = "80" + std::string(28, '0') + "ff" + std::string(28, '0');
    Engine::Handle<Engine::Entity> car = SpawnCar("44");
    // Part names are taken in any case and shown as Hood and Trunk. The 5 is a mask with bits 0
    // and 2 set, which is why tire 2 is logged below.
    for (const char* line : {"WVPART|44|hood", "WVPART|44|TRUNK", "WVTIRE|44|5"}) Line(line);
    Line("WVGRID|44|" + grid);
    Ticks(2);
    const std::string expected = "Hood,Trunk | 0.502 1.000 | 5";
    EXPECT_EQ(OnCopy(car), expected);
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[wv] part Hood of 44 detached on the copy"), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[wv] dents of 44 set on the copy: " + grid), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[wv] tire 2 of 44 flat on the copy"), 1);

    Engine::RemoveWorldEntity(car->entityId);
    // No line is sent again for the new copy, so what it shows can only come from the state kept
    // under the id.
    Engine::Handle<Engine::Entity> again = SpawnCar("44");
    Ticks(1);
    EXPECT_EQ(OnCopy(again), expected);
}

TEST_F(WorldVehicleDamage, WithoutDamageSyncACopyTakesOnlyItsParts) {
    // With the knob off the part still comes off, while the tire and the dents are left out.
    SetKnob("veh_damage_sync", 0);
    Engine::Handle<Engine::Entity> car = SpawnCar("46");
    Line("WVPART|46|hood");
    Line("WVTIRE|46|1");
    Line("WVGRID|46|" + std::string(60, 'f'));
    Ticks(1);
    EXPECT_EQ(OnCopy(car), "Hood | 0.000 0.000 | 0");
}

TEST_F(WorldVehicleDamage, TheDriverReportsEachFlatTireOnceAndHisCarTakesNoServerDamage) {
    Engine::Handle<Engine::Entity> car = SpawnCar("45");
    CarLine("45", 2, "owned");
    Seat(car, "seat_front_left");
    Line("WVTIRE|45|1");
    Line("WVGRID|45|" + std::string(60, 'f'));
    Recording().Clear();
    // Bits 2 and 7, set directly on the engine's car. They go out as tire numbers, one line each,
    // and the second tick must not repeat them.
    dynamic_cast<Engine::VehicleObject*>(car.Get())->brokenTires = 4 | 128;
    Ticks(2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"/wv_tire 45 2", "/wv_tire 45 7"}));
    // 132 is 4 + 128: the server's tire, bit 0, is missing and so are its dents, since the
    // driver's own car is the source of its damage.
    EXPECT_EQ(OnCopy(car), " | 0.000 0.000 | 132");
}

TEST_F(WorldVehicleDamage, APartThatFallsOffTheDrivenCarIsSentOnceAndAPassengerSendsNone) {
    struct Case {
        const char* id;
        int flags;
        const char* seat;
        std::vector<std::string> sent;
    };
    // "hood" and "Hood" are the same part and give one line, and the spoiler gives none. The
    // passenger sees the same parts fall and reports nothing.
    const std::vector<Case> cases = {
        {"47", 2, "seat_front_left", {"/wv_part 47 Hood"}},
        {"48", 0, "seat_back_left", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Engine::Handle<Engine::Entity> car = SpawnCar(c.id);
        CarLine(c.id, c.flags, "owned");
        Seat(car, c.seat);
        Ticks(1);
        Recording().Clear();
        for (const char* part : {"hood", "Hood", "spoiler"}) Engine::DetachCarPart(car, Engine::NamePool::Add(part));
        Ticks(1);
        std::vector<std::string> parts;
        for (const std::string& line : Sent()) {
            if (line.rfind("/wv_part", 0) == 0) parts.push_back(line);
        }
        EXPECT_EQ(parts, c.sent);
        // This log line belongs to parts taken off a copy on the server's word, which must not
        // happen to the car the player sits in.
        EXPECT_FALSE(HasLog("detached on the copy"));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
        Frames(1, 0.016);
    }
}

// The record's panes: front breaks at 0.5 by cells 0 or 1, left at 0.3 by cell 5, and the roof,
// without a threshold, never.
void DescribeThreePanes(const Engine::Handle<Engine::Entity>& car) {
    // The order of the panes sets their bits in the mask: front is 1, left is 2 and roof is 4.
    // They are described for the record and not for the one car, so a respawned car has them too.
    Engine::DescribeVehicleGlass(car->record, {{0.5f, {0, 1}, Engine::NamePool::Add("glass_front")},
                                               {0.3f, {5}, Engine::NamePool::Add("glass_left")},
                                               {0.0f, {2}, Engine::NamePool::Add("glass_roof")}});
}

std::vector<float> Grid(std::initializer_list<std::pair<int, float>> cells) {
    // Cells not named stay at 0. The index is not checked, so a cell must be below
    // kGridStateValues.
    std::vector<float> grid(Engine::kGridStateValues, 0.0f);
    for (auto [cell, value] : cells) grid[cell] = value;
    return grid;
}

std::string BrokenGlass(const Engine::Handle<Engine::Entity>& copy) {
    std::string broken;
    for (Engine::CName pane : dynamic_cast<Engine::VehicleObject*>(copy.Get())->brokenGlass) {
        broken += (broken.empty() ? "" : ",") + Engine::NamePool::Text(pane);
    }
    return broken;
}

TEST_F(WorldVehicleDamage, TheDriversGridBreaksPanesOverTheirThresholdAndSendsTheMaskOnce) {
    struct Case {
        const char* id;
        int flags;
        const char* seat;
        std::vector<std::vector<float>> grids;
        std::vector<std::string> sent;
    };
    // Reaching a threshold exactly is enough: 0.5 in cell 1 breaks the front and sends 1, 0.9
    // there changes nothing, and 0.3 in cell 5 adds the left pane, 1 + 2 = 3. The second car stays
    // just under both thresholds, and its full cells 2 and 3 break nothing. The third is a
    // passenger's.
    const std::vector<Case> cases = {
        {"70", 2, "seat_front_left", {Grid({{1, 0.5f}}), Grid({{1, 0.9f}}), Grid({{5, 0.3f}})}, {"/wv_glass 70 1", "/wv_glass 70 3"}},
        {"71", 2, "seat_front_left", {Grid({{0, 0.49f}, {1, 0.49f}, {5, 0.29f}, {2, 1.0f}, {3, 1.0f}})}, {}},
        {"72", 0, "seat_back_left", {Grid({{0, 1.0f}, {5, 1.0f}})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Engine::Handle<Engine::Entity> car = SpawnCar(c.id);
        DescribeThreePanes(car);
        CarLine(c.id, c.flags, "owned");
        Seat(car, c.seat);
        Recording().Clear();
        // No tick runs between this and the check, so the mask must go out while the event itself
        // is handled.
        for (const std::vector<float>& grid : c.grids) EXPECT_TRUE(Engine::RaiseGridDestruction(car, grid));
        std::vector<std::string> glass;
        for (const std::string& line : Sent()) {
            if (line.rfind("/wv_glass", 0) == 0) glass.push_back(line);
        }
        EXPECT_EQ(glass, c.sent);
        EXPECT_EQ(Errors(), "");
        CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
        Frames(1, 0.016);
    }
}

TEST_F(WorldVehicleDamage, ACopyBreaksTheServersPanesOnceAndAgainWhenRespawned) {
    Engine::Handle<Engine::Entity> car = SpawnCar("73");
    DescribeThreePanes(car);
    Line("WVGLASS|73|1");
    // Masks add up: 4 does not replace the 1 before it, so front and roof are both broken. The
    // roof has no threshold, yet it breaks on the server's word.
    Line("WVGLASS|73|4");
    Ticks(3);
    EXPECT_EQ(BrokenGlass(car), "glass_front,glass_roof");
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[wv] pane glass_front of 73 broken on the copy"), 1);
    Line("WVGLASS|73|2");
    Ticks(1);
    // Listed in the order of breaking, so the left pane comes last here.
    EXPECT_EQ(BrokenGlass(car), "glass_front,glass_roof,glass_left");

    Engine::RemoveWorldEntity(car->entityId);
    Engine::Handle<Engine::Entity> again = SpawnCar("73");
    Ticks(2);
    // The new copy gets all three panes from the kept mask, 1 + 4 + 2 = 7, and breaks them from
    // the lowest bit up, so left now comes before roof.
    EXPECT_EQ(BrokenGlass(again), "glass_front,glass_left,glass_roof");
}

TEST_F(WorldVehicleDamage, MalformedGlassLinesChangeNothing) {
    Engine::Handle<Engine::Entity> car = SpawnCar("74");
    DescribeThreePanes(car);
    CarLine("74", 0, "owned");
    // Covers a missing, empty, negative, fractional or half-numeric mask, masks from 65536 up, and
    // 0, which names no pane. One bad character spoils the whole value: "1x" is not taken as 1.
    for (const char* line : {"WVGLASS|74", "WVGLASS|74|", "WVGLASS|74|abc", "WVGLASS|74|-1", "WVGLASS|74|1x",
                             "WVGLASS|74|1.5", "WVGLASS|74|65536", "WVGLASS|74|999999", "WVGLASS|74|0"}) {
        SCOPED_TRACE(line);
        Line(line);
        Ticks(1);
        // Checked after each line, so that a change is pinned to the line that made it. The whole
        // kept state is compared, not only the glass.
        EXPECT_EQ(State("74"), "0 owned 100.0  0 0 ");
        EXPECT_EQ(BrokenGlass(car), "");
        EXPECT_EQ(Errors(), "");
    }
}

}  // namespace
}  // namespace SharedWorld
