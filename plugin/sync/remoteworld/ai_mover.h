#pragma once
// The AI mover: a remote player's copy follows its samples through the game's AI. Moving, it is
// given move commands toward a point a little ahead of the sample, at the sample's gait (one
// faster while it lags), and its drift is closed by small teleports; standing, it walks back when
// it is more than 0.35 m off (0.15 m once walking) and is otherwise nudged into place. A copy
// more than 30 m off is put at its sample at once. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "plugin/sync/copydrive/remote_player_record.h"

namespace Vantorel {

class NetworkGameSystem;

// One tick of the copy of `netId` (game entity `entityId`), standing at `current`, toward the
// sample taken at server time t.
void MoveCopyByAI(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& record,
                  const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId, const SampledState& sample,
                  Engine::Vector4 current, double t, float dt);

// Stops the copy's AI command, then gives it a move command toward the target (at most 10 m away
// horizontally and 4 m up or down) at the gait; true when the scripts gave a command.
bool SendMoveCommand(NetworkGameSystem& system, RemotePlayerRecord& record,
                     const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId, Engine::Vector4 current,
                     Engine::Vector4 target, int32_t gait);

}  // namespace Vantorel
