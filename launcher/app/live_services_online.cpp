// The online services' side: server status and news, the statistics and profile endpoints, the
// browser login and the Discord presence (launcher/game).
#include "launcher/app/live_services.h"
#include "launcher/game/auth.h"
#include "launcher/game/browser_login.h"
#include "launcher/game/discord_presence.h"
#include "launcher/game/status.h"

namespace app {

util::Json LiveServices::server_status(const ProjectId& id) { return status::server_status(id); }

util::Json LiveServices::news(const ProjectId& id) { return status::news(id); }

util::Json LiveServices::fetch_or_stub(const std::string& url, util::Json stub) {
    return status::fetch_or_stub(url, std::move(stub));
}

util::Json LiveServices::profile() { return auth::profile(); }

util::Json LiveServices::auth_login() { return auth::browser_login(); }

util::Json LiveServices::auth_logout() { return auth::logout(); }

void LiveServices::auth_cancel() { auth::cancel_login(); }

void LiveServices::stop_presence() { discord::stop_presence(); }

}  // namespace app
