#pragma once
// "AnimationControllerComponent.SetAnimWrapperWeightOnOwnerAndItems" (owner, wrapper, weight): the
// wrapper's weight in the graph of a character and in those of the items attached to its slots
// that have a graph of their own. Game thread.

namespace Engine {

class TypeSystem;

// After RegisterAnimationControllerFunctions and RegisterAttachmentSlotTypes.
void RegisterItemAnimWrapperFunctions(TypeSystem& types);

}  // namespace Engine
