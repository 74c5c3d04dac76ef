/*
 * Fills a game folder from the source tree's bundle, runs the game in it against a server process
 * and turns what both leave behind into values a test can compare. The folder has to be laid out
 * first, because the starting functions put their event, call and world files into it. Each start
 * made here takes its connection options from ServedBy, so the server must exist before the game
 * does. The JSON line files are read after the game has ended, and the search helpers then work on
 * those lines or on the printed output.
 */
#include "tests/support/session_game.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <utility>

#include "tests/support/eventually.h"
#include "tests/support/json_lines.h"

namespace TestSupport {
namespace {

std::vector<std::string> WithScript(std::vector<std::string> options, const std::filesystem::path& script) {
    options.insert(options.end(), {"--script", script.string(), "--character", Vantorel::Testing::kPlayingCharacter});
    return options;
}

}  // namespace

std::string ShippedOptionsWithoutBrowser() {
    std::ifstream shipped(std::filesystem::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/red4ext/plugins/VantorelMP/vantorel.ini");
    std::string ini;
    for (std::string line; std::getline(shipped, line);) {
        // Lines that begin with webui= are dropped and one is added at the end, so the result does
        // not hang on which of two equal keys a reader of the file would prefer.
        if (!line.starts_with("webui=")) ini += line + "\n";
    }
    return ini + "webui=0\n";
}

void LayOutBundle(const GameFolder& game, const std::string& testFolder, const std::vector<std::string>& testScripts) {
    const std::filesystem::path source(VANTOREL_SOURCE_DIR);
    std::filesystem::create_directories(game.Path() / "r6");
    // Copying a folder onto an existing one merges its contents. Without an overwrite option a
    // file that is already there makes the copy throw, so a folder can be laid out only once.
    std::filesystem::copy(source / "bundle/cyber/r6", game.Path() / "r6", std::filesystem::copy_options::recursive);
    std::filesystem::path scripts = game.Path() / "r6/scripts" / testFolder;
    std::filesystem::create_directories(scripts);
    for (const std::string& script : testScripts) {
        // A file lands in the test folder under its own name; a folder adds its contents directly,
        // without a level of its own.
        std::filesystem::copy(source / script, scripts, std::filesystem::copy_options::recursive);
    }
    std::filesystem::create_directories(game.PluginFolder());
    std::ofstream(game.PluginFolder() / "vantorel.ini") << ShippedOptionsWithoutBrowser();
}

void LayOutBundleWithPages(const GameFolder& game, const std::string& testFolder, const std::filesystem::path& uiFolder,
                           const std::string& moreOptions) {
    LayOutBundle(game, testFolder, {});
    // Opening the stream truncates the vantorel.ini that LayOutBundle has just written with the
    // browser off, and the shipped options take its place. `moreOptions` follows them directly, so
    // it relies on the shipped file ending in a line break.
    std::ofstream(game.PluginFolder() / "vantorel.ini")
        << std::ifstream(std::filesystem::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/red4ext/plugins/VantorelMP/vantorel.ini").rdbuf()
        << moreOptions;
    std::filesystem::copy(uiFolder, game.PluginFolder() / "ui", std::filesystem::copy_options::recursive);
}

std::unique_ptr<ChildProcess> StartWithBrowser(const GameFolder& game, const std::string& playerEvents,
                                               const Vantorel::Testing::GameServerProcess& server, const std::string& token,
                                               const std::vector<std::string>& moreArguments) {
    std::filesystem::path events = game.Path() / "player_events.jsonl";
    // The temporary stream closes at the end of this statement, so the events are written out
    // before the game starts and opens them.
    std::ofstream(events) << playerEvents;
    std::vector<std::string> arguments{"--fps", "60", "--browser", "chromium", "--player-events", events.string()};
    arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
    return game.Start(arguments, ServedBy(server, token));
}

// The script must be on disk before the base class is constructed with its path, so it is written
// first and the private constructor carries the path on to both the base and the member.
ScriptedServer::ScriptedServer(const std::string& name, const std::string& lines, std::vector<std::string> options)
    : ScriptedServer(WriteScript(name, lines), std::move(options)) {}

// The base is initialised before script_, and WithScript only reads the path. The move into the
// member therefore comes after its last use.
ScriptedServer::ScriptedServer(std::filesystem::path script, std::vector<std::string> options)
    : GameServerProcess(WithScript(std::move(options), script)), script_(std::move(script)) {}

ScriptedServer::~ScriptedServer() {
    // The base destructor would run only after this body, so the server is stopped here, before
    // the script it was started with is removed.
    Stop();
    std::filesystem::remove(script_);
}

std::vector<std::string> ServedBy(const Vantorel::Testing::GameServerProcess& server, const std::string& token) {
    std::string address = server.Address();
    // The port is whatever follows the last colon: an address that ends in ":7000" gives
    // "--vantorel-server-port=7000". The host is fixed to the local machine and not taken from the
    // address.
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

StoppedGame StopWhen(ChildProcess& running, const std::function<bool()>& done, std::chrono::seconds patience) {
    StoppedGame stopped;
    // Running out of patience is only noted in `reached`. The game is still stopped and waited
    // for, so a test that fails has its output to show.
    stopped.reached = Eventually(done, patience, std::chrono::milliseconds(100));
    running.Signal(SIGTERM);
    stopped.result = running.Wait();
    return stopped;
}

SessionTrace StopAndRead(ChildProcess& running, const Vantorel::Testing::GameServerProcess& server, const std::filesystem::path& calls,
                         const std::function<bool()>& done, std::chrono::seconds patience) {
    // This comes before the call file is read: once the game has ended, nothing more is added to
    // it.
    StoppedGame stopped = StopWhen(running, done, patience);
    return {stopped.reached, stopped.result, ReceivedCharacterTexts(server), ReadJsonLines(calls)};
}

std::string ScriptFaults(const std::string& output) {
    std::string faults;
    // The summary has to be present with a count of 0. Output without it, as from a game that
    // ended before it loaded scripts, is reported as a fault too.
    if (output.find(" files (0 left out)") == std::string::npos) faults += "script files left out\n";
    if (output.find("[scripts] [error]") != std::string::npos) faults += "a script error\n";
    return faults;
}

std::string TextScript(const std::string& kind, const std::vector<std::pair<double, std::string>>& lines) {
    std::string script;
    // dump() escapes line breaks inside a text, so each entry stays on one line of the script.
    for (const auto& [at, text] : lines) script += nlohmann::json{{"at", at}, {"kind", kind}, {"text", text}}.dump() + "\n";
    return script;
}

// The pointer leads into `frame` itself, so it holds only as long as the frame lives unchanged; a
// temporary frame must not be passed.
const nlohmann::json* FindEntity(const nlohmann::json& frame, const std::function<bool(const nlohmann::json&)>& wanted) {
    for (const nlohmann::json& entity : frame["entities"]) {
        if (wanted(entity)) return &entity;
    }
    return nullptr;
}

const nlohmann::json& PlayerIn(const nlohmann::json& frame) {
    return *FindEntity(frame, [](const nlohmann::json& entity) { return entity["class"] == "PlayerPuppet"; });
}

std::vector<uint64_t> CopiesLogged(const std::string& output, const std::string& netId) {
    std::vector<uint64_t> ids;
    // The text on both sides of the id keeps ids apart: "5" does not match a line for "15" or
    // "51".
    const std::string prefix = "[copies] " + netId + " spawned as ";
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1)) {
        // stoull stops at the first character that is not a digit, so the rest of the output
        // behind the number does no harm.
        ids.push_back(std::stoull(output.substr(at + prefix.size())));
    }
    return ids;
}

std::vector<std::string> ReceivedCharacterTexts(const Vantorel::Testing::GameServerProcess& server) {
    constexpr int kCharacterTextKind = 11;  // server-bound CharacterText
    std::vector<std::string> texts;
    // A message without a text field counts as an empty text, so the list keeps one entry for each
    // message received.
    for (const nlohmann::json& line : server.Received(kCharacterTextKind))
        texts.push_back(line["fields"].value("text", ""));
    return texts;
}

std::vector<nlohmann::json> ArgumentsOf(const std::vector<nlohmann::json>& calls, const std::string& function) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& call : calls) {
        if (call["function"] == function) found.push_back(call["args"]);
    }
    return found;
}

}  // namespace TestSupport
