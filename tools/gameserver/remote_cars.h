#pragma once
// Scripted remote cars: each drives its own closed course (two straights joined by two half
// circles) at up to 12 m/s, and once a lap brakes to a stop on the near straight, stands 2 s and
// pulls away again. Announced by a spawn of the stand-in car record and one world-car line each,
// then reported in the transform batches with their vehicle blocks.
#include <cstdint>
#include <set>
#include <vector>

#include "tools/gameserver/codec.h"

namespace GameServer {

constexpr uint64_t kFirstRemoteCarId = 2000;
constexpr uint64_t kRemoteCarRecord = 0x12911864CCull;  // "Vehicle.StandInCar"

// Where a car is on its course, `seconds` of server time after the server's start.
struct CarPlace {
    double x = 0, y = 0, yaw = 0;  // metres; degrees, from north (+y) toward west (-x)
    double vx = 0, vy = 0;         // m/s
    double steer = 0, throttle = 0, brake = 0;
};
CarPlace CarPlaceOf(uint32_t index, double seconds);

// One SpawnEntity message and one "WV|" sync text for each car.
std::vector<std::vector<uint8_t>> RemoteCarSpawns(uint32_t count);

// The cars' batch entries at this server time, without those that were destroyed.
std::vector<BatchEntry> RemoteCarEntries(uint32_t count, uint32_t serverTimeMs, const std::set<uint64_t>& destroyed);

}  // namespace GameServer
