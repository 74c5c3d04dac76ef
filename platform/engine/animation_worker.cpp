#include "platform/engine/animation_worker.h"

#include <mutex>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/engine_call.h"
#include "platform/engine/frame_step_thread.h"
#include "platform/engine/move_controllers.h"

namespace Engine {
namespace {

using ApplyFn = bool(ENGINE_CALL*)(AnimationControllerComponent*, uint64_t, const Handle<IScriptable>*);

// The entity is held until the step, so its animation controller lives until it takes the feature.
struct PendingFeature {
    Handle<Entity> entity;
    CName name;
    Handle<IScriptable> feature;
};

// The engine's animation thread. `applying` is the worker's while the game thread waits for its
// step; the handles are let go afterwards on the game thread, where an entity may end.
struct AnimationWorker {
    std::mutex mutex;
    std::vector<PendingFeature> pending;
    std::vector<PendingFeature> applying;
    FrameStepThread thread{[this](float) { ApplyAll(); }};

    void ApplyAll() {
        auto apply = reinterpret_cast<ApplyFn>(ResolveAddress(kApplyFeatureId));
        for (const PendingFeature& p : applying) {
            if (AnimationControllerComponent* animation = FindAnimationController(*p.entity.Get())) {
                apply(animation, p.name.hash, &p.feature);
            }
        }
    }
};

AnimationWorker& TheAnimationWorker() {
    static auto* worker = new AnimationWorker();  // its thread waits for steps for the life of the process
    return *worker;
}

}  // namespace

bool ApplyFeature(Entity& entity, CName name, const Handle<IScriptable>& feature) {
    if (!feature || !FindAnimationController(entity)) return false;
    AnimationWorker& worker = TheAnimationWorker();
    std::lock_guard lock(worker.mutex);
    worker.pending.push_back({Handle<Entity>(&entity), name, feature});
    return true;
}

void ApplyPendingFeatures() {
    AnimationWorker& worker = TheAnimationWorker();
    {
        std::lock_guard lock(worker.mutex);
        worker.applying.swap(worker.pending);
    }
    if (worker.applying.empty()) return;
    worker.thread.RunStep(0);
    worker.applying.clear();
}

void DropPendingFeatures() {
    AnimationWorker& worker = TheAnimationWorker();
    std::lock_guard lock(worker.mutex);
    worker.pending.clear();
}

}  // namespace Engine
