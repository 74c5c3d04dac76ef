// The game server for tests and the local session. See settings.h for its command line and
// script.h for its script files. SIGTERM or SIGINT ends it cleanly with exit code 0; SIGHUP
// reads the package folder again.
#include <csignal>
#include <cstdio>

#include "tools/gameserver/server.h"

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> packageReloadRequested{false};

void RequestStop(int) { stopRequested = true; }
void RequestPackageReload(int) { packageReloadRequested = true; }

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<GameServer::Settings> settings = GameServer::ParseSettings(argc, argv, error);
    if (!settings) {
        std::fprintf(stderr, "gameserver: %s\n%s", error.c_str(), GameServer::kUsage);
        return 2;
    }
    if (settings->help) {
        std::fputs(GameServer::kUsage, stdout);
        return 0;
    }
    std::vector<GameServer::ScriptItem> script;
    if (!settings->scriptPath.empty()) {
        std::optional<std::vector<GameServer::ScriptItem>> loaded = GameServer::LoadScript(settings->scriptPath, error);
        if (!loaded) {
            std::fprintf(stderr, "gameserver: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*loaded);
    }
    GameServer::MessageLog log;
    if (!log.Open(settings->logPath)) {
        std::fprintf(stderr, "gameserver: cannot write the log %s\n", settings->logPath.c_str());
        return 2;
    }
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGHUP, RequestPackageReload);
    GameServer::Server server(*settings, std::move(script), log);
    server.ReloadPackagesOn(packageReloadRequested);
    if (!server.Start()) return 1;
    server.Run(stopRequested);
    std::printf("gameserver stopped\n");
    return 0;
}
