#include "tests/support/session_game.h"

#include <filesystem>
#include <fstream>

#include "tests/support/json_lines.h"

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

PlayedGame PlayServed(const GameFolder& game, std::vector<std::string> hostArguments,
                      const Vantorel::Testing::GameServerProcess& server, const std::string& token) {
    std::filesystem::path calls = game.Path() / "engine_calls.jsonl";
    std::filesystem::path frames = game.Path() / "world_dump.jsonl";
    hostArguments.insert(hostArguments.end(), {"--engine-calls", calls.string(), "--dump-world", frames.string()});
    PlayedGame played;
    played.result = game.Run(hostArguments, ServedBy(server, token));
    played.calls = ReadJsonLines(calls);
    played.frames = ReadJsonLines(frames);
    return played;
}

std::vector<nlohmann::json> ArgumentsOf(const std::vector<nlohmann::json>& calls, const std::string& function) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& call : calls) {
        if (call["function"] == function) found.push_back(call["args"]);
    }
    return found;
}

}  // namespace TestSupport
