#pragma once
// Animation features reach an entity's graph on the engine's animation worker thread: a feature
// applied during a frame waits until the frame's animation step, which hands every waiting
// feature to the worker, in the order applied, through "apply feature" (address id
// kApplyFeatureId, move_controllers.h), so a detour there sees each feature on that thread. The
// step waits for the worker: the features' objects are not written while it reads them.
#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"

namespace Engine {

// Game thread: the feature waits for the next animation step; false (nothing applied) for an
// entity without an animation controller or without a feature.
bool ApplyFeature(Entity& entity, CName name, const Handle<IScriptable>& feature);

// Game thread, part of the world's step: the waiting features on the animation worker; returns
// when it has applied them all.
void ApplyPendingFeatures();
// A game that ends takes its waiting features with it.
void DropPendingFeatures();

}  // namespace Engine
