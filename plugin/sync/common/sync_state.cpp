/*
 * Makes a session's sync state on the first request; the system owns it together with a deleter
 * that knows its type.
 */
#include "plugin/sync/common/sync_state.h"

#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

void DestroySyncState(void* state) { delete static_cast<SyncState*>(state); }

}  // namespace

SyncState& SyncOf(NetworkGameSystem& system) {
    if (!system.syncState) system.syncState = {new SyncState(), &DestroySyncState};
    return *static_cast<SyncState*>(system.syncState.get());
}

}  // namespace Vantorel
