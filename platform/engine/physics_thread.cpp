#include "platform/engine/physics_thread.h"

namespace Engine {

void PhysicsThread::Step(float dt) {
    // Behind: the components it runs stay its own, and its next step takes this frame's time too.
    if (thread_.Idle()) work_ = CollectDestructionWork();  // the last ones are let go here, on the game thread
    thread_.Post(dt);
}

void PhysicsThread::Finish() {
    thread_.Finish();
    work_ = {};
}

}  // namespace Engine
