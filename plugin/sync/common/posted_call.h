#pragma once
// Natives that the scripts may call on any thread but that work on game-thread state: off the
// game thread the call is posted (holding the system) and runs in a later tick.
#include "platform/engine/handle.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {

// Off the game thread: posts the call and answers true.
template <class Call>
bool PostedFromElsewhere(NetworkGameSystem& system, Call call) {
    if (IsGameThread()) return false;
    PostToGameThread([self = Engine::Handle<NetworkGameSystem>(&system), call] { call(*self.Get()); });
    return true;
}

}  // namespace Vantorel
