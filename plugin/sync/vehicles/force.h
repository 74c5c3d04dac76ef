#pragma once
// Vehicle force: remote and traffic cars placed through the engine's own vehicle placement
// instead of the script teleport. A forced car is released from traffic, optionally loses its
// physics body and goes on simple movement; handing it back restores its own physics. The engine
// functions are checked against this game build once per process; when they do not match, every
// placement refuses and the callers teleport. Game thread; Forget and WorldChanged post
// themselves from other threads.
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace VehicleForce {

using CarHandle = Engine::Handle<Engine::IScriptable>;

// Forces the car (entity: its id) with these switches when needed and places it; strength 1 to 250.
bool Apply(const CarHandle& car, Engine::EntityID entity, Engine::Vector4 position, Engine::Quaternion orientation, float strength,
           bool keepBody, bool simple);
// Forces the car with its body off and simple movement on, then places it with strength 1.
bool PlaceTraffic(const CarHandle& car, Engine::Vector4 position, Engine::Quaternion orientation);
// Places a car that is not forced with strength 1, leaving its physics alone.
bool PlaceUnforced(const CarHandle& car, Engine::Vector4 position, Engine::Quaternion orientation);
// Returns a forced car to its own physics; other cars are left alone.
void HandBack(const CarHandle& car);
bool IsForced(Engine::EntityID entity);
// Runs the build check (and its probe log) once and answers whether the module is available.
bool ProbeOnce();
// The world changes: every forced car is forgotten without being touched.
void WorldChanged();
// The car is gone: forgotten without being touched.
void Forget(Engine::EntityID entity);
// A new process as far as the module knows: the build check runs again (tests, a new engine).
void ResetForNewProcess();

}  // namespace VehicleForce
