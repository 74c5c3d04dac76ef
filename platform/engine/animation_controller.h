#pragma once
// A game object's animation controller as the scripts reach it ("AnimationControllerComponent",
// from "GameObject.GetAnimationControllerComponent"; null for an object without an animation
// graph): "ApplyFeature" hands the feature to the graph at the next animation step
// (animation_worker.h); "SetInputFloat", "SetAnimWrapperWeight" and "PushEvent" set the graph's
// inputs, which the component keeps for the host to read (move_controllers.h). Game thread.
namespace Engine {

class TypeSystem;

void RegisterAnimationControllerFunctions(TypeSystem& types);

}  // namespace Engine
