#pragma once
// The wheels of the remote cars that the follower drives: wheel spin, wheel angle and steering
// input written into the engine's wheel physics, once the engine's wheel functions match this
// game build and only where the car's memory is laid out as that build lays it out. Every access
// goes through the fault-tolerant copy; a fault refuses the car (code 6). Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

// One frame of a followed car (entity: its id): wheelAngle in radians, groundSpeed in m/s, steer
// -1..1, the tire radius in metres.
void WriteRemoteWheels(const Engine::Handle<Engine::IScriptable>& car, Engine::EntityID entity, float wheelAngle,
                       float groundSpeed, float steer, float radius, float dt);
// The sync stops driving the car: its entry goes and a steering input it was given goes back to 0.
void ReleaseRemoteWheels(const Engine::Handle<Engine::IScriptable>& car);

// The wheel table: one car's entry goes (no memory written); every entry goes.
void ForgetRemoteWheels(uint64_t entityId);
void ClearRemoteWheels();

// How many cars the wheel table holds.
size_t RemoteWheelsEntries();

// Tests: the build check is made again at the next use.
void ResetRemoteWheelsCheck();

}  // namespace Vantorel
