#pragma once
// The game's force-ragdoll native, "CreateForceRagdollEvent" (reason): a new event of the
// scripts' "RagdollForceEvent" class with the reason, which puts a puppet whose ragdoll is on into
// ragdoll when queued on it; none before the scripts declared the class. Game thread.

namespace Engine {

class TypeSystem;

void RegisterRagdollEventFunctions(TypeSystem& types);

}  // namespace Engine
