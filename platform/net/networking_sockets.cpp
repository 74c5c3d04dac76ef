/*
 * Owns the process-wide networking state: which back-end serves the calls and whether the library
 * is started. Init picks an installed back-end or builds an ENet one, the getter hands out the
 * active one, and Kill clears it. The state sits in one function-local static, and its mutex
 * guards each access.
 */
#include "platform/net/networking_sockets.h"

#include "platform/net/enet_sockets.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct Library {
    std::mutex mutex;
    ISteamNetworkingSockets* backEnd = nullptr;   // installed by a test
    std::unique_ptr<Vantorel::Net::EnetSockets> enet;
    ISteamNetworkingSockets* active = nullptr;    // what the interface getter hands out
};

Library& TheLibrary() {
    static Library library;
    return library;
}

}  // namespace

bool GameNetworkingSockets_Init(const SteamNetworkingIdentity*, SteamNetworkingErrMsg& errMsg) {
    errMsg[0] = '\0';
    if (const char* forced = std::getenv("VANTOREL_NET_INIT_ERROR")) {
        // Text longer than the buffer is cut to 1023 characters plus the terminator.
        std::snprintf(errMsg, sizeof errMsg, "%s", forced);
        return false;
    }
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    // A repeated Init keeps the running back-end; one installed meanwhile is picked up only after
    // Kill.
    if (library.active != nullptr) return true;
    if (library.backEnd != nullptr) {
        library.active = library.backEnd;
        return true;
    }
    library.enet = std::make_unique<Vantorel::Net::EnetSockets>(Vantorel::Net::EnetSettingsFromEnvironment());
    library.active = library.enet.get();
    return true;
}

void GameNetworkingSockets_Kill() {
    Library& library = TheLibrary();
    std::unique_ptr<Vantorel::Net::EnetSockets> stopped;
    {
        std::lock_guard lock(library.mutex);
        library.active = nullptr;
        // Moved out in the same locked step that clears active, so the getter cannot return an
        // interface that is being destroyed.
        stopped = std::move(library.enet);
    }
    // Destroyed outside the lock: it joins its service thread.
}

ISteamNetworkingSockets* SteamNetworkingSockets_LibV12() {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    return library.active;
}

void UseNetworkingSocketsBackEnd(ISteamNetworkingSockets* backEnd) {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    library.backEnd = backEnd;
}
