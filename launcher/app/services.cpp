/*
 * Keeps the process-wide pointer to the installed services; each services() call reads it and
 * falls back to live_services() while it is null.
 */
#include "launcher/app/services.h"

#include <atomic>

namespace app {
namespace {

std::atomic<Services*>& installed() {
    static std::atomic<Services*> services{nullptr};
    return services;
}

}  // namespace

Services& services() {
    Services* current = installed().load();
    return current != nullptr ? *current : live_services();
}

void install_services(Services* services) { installed().store(services); }

}  // namespace app
