#pragma once
// The engine's physics thread. After each world step the game thread hands it the world's
// destruction components (physical_destruction.h), and it runs their destruction update beside
// the game thread's next frame. A thread still busy with the last step keeps its components and
// takes the frame's time in its next step (frame_step_thread.h).
#include "platform/engine/frame_step_thread.h"
#include "platform/engine/physical_destruction.h"

namespace Engine {

class PhysicsThread {
public:
    // Game thread. Finish waits until the step has ended and lets its components go.
    void Step(float dt);
    void Finish();

private:
    DestructionWork work_;  // the game thread's between steps, the physics thread's during one
    FrameStepThread thread_{[this](float dt) { StepDestructionPhysics(work_, dt); }};
};

}  // namespace Engine
