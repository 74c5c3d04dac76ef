#pragma once
// The copy drive controller: a remote copy walks, runs, turns and stops through the engine's
// own locomotion instead of its AI.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "plugin/sync/copydrive/remote_player_record.h"

namespace Vantorel {

class NetworkGameSystem;

// One frame of the copy of `netId` at sample `sample` (taken at server time t), the copy
// standing at `current`; true when the copy drive drove it, false when the copy tick moves it
// by its AI instead.
bool DriveCopy(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& record,
               const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId, const SampledState& sample,
               Engine::Vector4 current, double t, float dt);

// One frame of a jump: the phase machine, and the exploration feature it writes.
void AdvanceJumpPhase(JumpPhase& jump, const Engine::Handle<Engine::IScriptable>& entity, bool airborne, float dt);

}  // namespace Vantorel
