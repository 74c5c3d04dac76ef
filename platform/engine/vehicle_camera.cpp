/*
 * Keeps the passenger flag, which the host sets and the camera thread reads, and asks the camera
 * decision found through the address table.
 */
#include "platform/engine/vehicle_camera.h"

#include <atomic>

#include "platform/engine/address_table.h"

namespace Engine {
namespace {

// Relaxed access suffices because no other data is published with the flag.
std::atomic<bool> passengerSeat{false};

}  // namespace

bool OutsideCameraCheck(const void*) { return !passengerSeat.load(std::memory_order_relaxed); }

void SetLocalPlayerPassenger(bool passenger) { passengerSeat.store(passenger, std::memory_order_relaxed); }

bool AskOutsideCamera() {
    auto decision = reinterpret_cast<OutsideCameraCheckFn>(ResolveAddress(kCameraDecisionAddressId));
    static const int camera = 0;  // the stand-in has one camera
    return decision && decision(&camera);
}

}  // namespace Engine
