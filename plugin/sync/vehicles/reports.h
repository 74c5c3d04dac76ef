#pragma once
// Run-over and push reports: collisions of the local player's car with what other players see
// are the server's to decide, so this client reports them as text commands. A remote player close
// in front of the local car, approached at 6 m/s or more, is reported as run over (each at most
// once a second); a remote car within 4 m that the driven world car closes on at 1.5 m/s or more
// is reported as pushed (one push per 0.3 s). Game thread, at the start of the remote-car update.
#include <cstdint>
#include <unordered_map>

#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

struct VehicleReportState {
    float pushCooldown = 0;  // s until the next push may be sent
    Engine::Vector4 pushPreviousPosition{0, 0, 0, 0};
    bool pushPreviousValid = false;
    std::unordered_map<uint64_t, float> runOverCooldowns;  // network id -> s
};

void PushWorldVehicles(NetworkGameSystem& system, float dt);
void RunOverRemotePuppets(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
