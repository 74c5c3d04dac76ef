#include "platform/engine/physics_thread.h"

namespace Engine {

void PhysicsThread::Step(float dt) {
    thread_.Finish();
    work_ = CollectDestructionWork();  // the last step's components are let go here, on the game thread
    thread_.Post(dt);
}

void PhysicsThread::Finish() {
    thread_.Finish();
    work_ = {};
}

}  // namespace Engine
