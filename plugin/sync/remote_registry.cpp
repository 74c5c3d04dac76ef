#include "plugin/sync/remote_registry.h"

namespace Vantorel {

// The remote-entity registry work fills these; until then no remote entity is known, moved,
// equipped or marked.
void TeleportRemotePuppet(NetworkGameSystem&, Engine::IScriptable*, Engine::Vector4, float) {}

void ForgetRemoteCopy(NetworkGameSystem&, uint64_t) {}

void RemoveRemoteEntity(NetworkGameSystem&, uint64_t) {}

void ApplyTransformEntry(NetworkGameSystem&, const Wire::TransformEntry&) {}

void UpdatePuppetInterpolation(NetworkGameSystem&, float) {}

void ApplyRemoteEquipment(NetworkGameSystem&) {}

bool IsRemoteKnown(NetworkGameSystem&, const Engine::String&) { return false; }

void SetPuppetMounted(NetworkGameSystem&, const Engine::String&, bool) {}

void SetPuppetDown(NetworkGameSystem&, const Engine::String&, bool) {}

void ReleaseDouble(NetworkGameSystem&) {}

void RespawnRemote(NetworkGameSystem&, const Engine::String&) {}

void HoldCopyAction(NetworkGameSystem&, Engine::EntityID, float) {}

}  // namespace Vantorel
