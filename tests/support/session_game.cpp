#include "tests/support/session_game.h"

#include <filesystem>
#include <fstream>

namespace TestSupport {

std::string ShippedOptionsWithoutBrowser() {
    std::ifstream shipped(std::filesystem::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/red4ext/plugins/VantorelMP/vantorel.ini");
    std::string ini;
    for (std::string line; std::getline(shipped, line);) {
        if (!line.starts_with("webui=")) ini += line + "\n";
    }
    return ini + "webui=0\n";
}

std::vector<std::string> ServedBy(const Vantorel::Testing::GameServerProcess& server, const std::string& token) {
    std::string address = server.Address();
    return {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + address.substr(address.rfind(':') + 1),
            "--vantorel-token=" + token};
}

std::vector<nlohmann::json> ArgumentsOf(const std::vector<nlohmann::json>& calls, const std::string& function) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& call : calls) {
        if (call["function"] == function) found.push_back(call["args"]);
    }
    return found;
}

}  // namespace TestSupport
