/*
 * Samples the scripted cars over a simulated minute to check their motion, then decodes the
 * messages built from the same course. The motion tests call CarPlaceOf directly, which depends
 * only on index and time, so they need no server or clock. The message tests turn the bytes back
 * into JSON with DescribeClientBound, and the last one also sends the car entries through
 * RemoteBatches, where they share batches with the players.
 */
#include "tools/gameserver/remote_cars.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/gameserver/remotes.h"

namespace GameServer {
namespace {

using nlohmann::json;

constexpr double kStep = 0.01;  // seconds between samples
// One cycle takes about 14.7 s (3 pulling away, 7.7 cruising, 2 braking, 2 standing), so a run
// holds about four, enough for the four stands the second test asks for.
constexpr double kRun = 60;     // seconds: several laps of each car

double Speed(const CarPlace& p) { return std::hypot(p.vx, p.vy); }

TEST(RemoteCars, EachCarDrivesItsCourseSmoothlyAtUpToTwelveMetresASecond) {
    for (uint32_t car = 0; car < 3; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        CarPlace before = CarPlaceOf(car, 0);
        double fastest = 0;
        bool curved = false;
        for (double t = kStep; t < kRun; t += kStep) {
            CarPlace p = CarPlaceOf(car, t);
            double moved = std::hypot(p.x - before.x, p.y - before.y);
            // The reported velocity is the way it moves: no jump, no wrong direction.
            EXPECT_NEAR(moved, (Speed(p) + Speed(before)) / 2 * kStep, 0.01) << "at " << t;
            // Near a standstill the velocity gives no usable direction.
            if (Speed(p) > 1) {
                double heading = std::atan2(-p.vx, p.vy) * 180 / 3.14159265358979;
                // Yaw runs from 0 to 360 but atan2 from -180 to 180: a car going east has 270
                // against -90, and remainder folds that difference of 360 to 0.
                EXPECT_NEAR(std::remainder(p.yaw - heading, 360), 0, 1e-6) << "facing its way at " << t;
            }
            fastest = std::max(fastest, Speed(p));
            curved |= p.steer != 0;
            before = p;
        }
        EXPECT_LE(fastest, 12 + 1e-9);
        EXPECT_GT(fastest, 11.9);
        EXPECT_TRUE(curved);
    }
}

TEST(RemoteCars, OnceALapACarBrakesAndStandsTwoSecondsAtOnePlace) {
    for (uint32_t car = 0; car < 2; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        std::vector<std::pair<double, double>> stops;  // start and end of each stand
        std::vector<std::pair<double, double>> places;
        bool standing = false;
        bool braked = false;
        for (double t = 0; t < kRun; t += kStep) {
            CarPlace p = CarPlaceOf(car, t);
            if (p.brake > 0 && Speed(p) > 0) braked = true;
            // A standing car's speed is exactly 0. The first such sample opens an entry, so
            // stops.back() below has one to extend.
            if (Speed(p) == 0 && !standing) {
                stops.push_back({t, t});
                places.push_back({p.x, p.y});
            }
            if (Speed(p) == 0) stops.back().second = t;
            standing = Speed(p) == 0;
        }
        EXPECT_TRUE(braked);
        ASSERT_GE(stops.size(), 4u);
        // The first and last stand may be cut by the start and the end of the run.
        double lap = stops[2].first - stops[1].first;
        // Car 0 is at rest at t = 0 and moving by the next sample, so its first stand has no
        // length to measure.
        for (size_t i = 1; i + 1 < stops.size(); ++i) {
            EXPECT_NEAR(stops[i].second - stops[i].first, 2, 2 * kStep);
            EXPECT_NEAR(places[i].first, places[1].first, 1e-6);
            EXPECT_NEAR(places[i].second, places[1].second, 1e-6);
            if (i + 2 < stops.size()) {
                EXPECT_NEAR(stops[i + 1].first - stops[i].first, lap, 2 * kStep) << "once a lap";
            }
        }
    }
}

TEST(RemoteCars, SpawnsCarryTheCarRecordAndOneWorldCarLineEach) {
    std::vector<std::vector<uint8_t>> spawns = RemoteCarSpawns(2);
    ASSERT_EQ(spawns.size(), 4u);
    for (uint32_t i = 0; i < 2; ++i) {
        json spawn = DescribeClientBound(spawns[2 * i]);
        EXPECT_EQ(spawn["name"], "SpawnEntity");
        EXPECT_EQ(spawn["fields"]["netId"], 2000 + i);
        EXPECT_EQ(spawn["fields"]["record"], kRemoteCarRecord);
        json text = DescribeClientBound(spawns[2 * i + 1]);
        EXPECT_EQ(text["fields"]["text"], "WV|" + std::to_string(2000 + i) + "|0|0|0|player|0|1");
    }
}

TEST(RemoteCars, BatchesCarryPlayersAndCarsWithTheirVehicleBlocksAndSkipTheDestroyed) {
    // 1001 is a player and 2000 the first car, so one set tests both filters.
    const std::set<uint64_t> destroyed = {1001, 2000};
    std::vector<BatchEntry> cars = RemoteCarEntries(3, 5000, destroyed);
    ASSERT_EQ(cars.size(), 2u);
    for (const BatchEntry& car : cars) {
        ASSERT_TRUE(car.vehicle);
        CarPlace p = CarPlaceOf(car.netId - 2000, 5.0);
        EXPECT_DOUBLE_EQ(car.vehicle->v[0], p.vx);
        // The quaternion holds the sine and cosine of half the yaw in z and w, so twice their
        // atan2 gives the yaw back.
        double yaw = 2 * std::atan2(car.vehicle->q[2], car.vehicle->q[3]) * 180 / 3.14159265358979;
        EXPECT_NEAR(std::remainder(yaw - p.yaw, 360), 0, 1e-6);
    }
    std::vector<std::vector<uint8_t>> batches = RemoteBatches(45, 5000, destroyed, cars);
    std::vector<uint64_t> ids;
    for (const auto& batch : batches) {
        json fields = DescribeClientBound(batch)["fields"];
        EXPECT_LE(fields["entries"].size(), 40u);
        for (const json& entry : fields["entries"]) ids.push_back(entry["netId"]);
    }
    // 45 players less one, plus 2 cars: 46 entries, too many for one batch of 40.
    EXPECT_EQ(ids.size(), 44u + 2u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1001u), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2000u), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2001u), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2002u), 1);
}

}  // namespace
}  // namespace GameServer
