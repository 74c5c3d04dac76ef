/*
 * Gives each test its own game folder path and runs the game host on it, either to its end with
 * Run or alongside the test with Start. Both build the same command line and environment, so they
 * differ only in who waits for the process. The folder is removed with the object, so BootLog has
 * to be read before that.
 */
#include "tests/support/game_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace TestSupport {
namespace {

namespace fs = std::filesystem;

// The process id separates test programs running at once, and the counter separates folders within
// one. Leftovers under the same name are removed, but the folder itself is not created here.
fs::path NewFolder() {
    static std::atomic<int> counter{0};
    fs::path folder = fs::temp_directory_path() /
                      ("vantorel-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder);
    return folder;
}

}  // namespace

GameFolder::GameFolder() : path_(NewFolder()) {}

GameFolder::~GameFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string GameHostProgram() { return std::string(VANTOREL_BIN_DIR) + "/gamehost"; }

// Host arguments {"--x"} and game arguments {"-y"} give --game-dir <folder> --fps 0 --x -- -y.
std::vector<std::string> GameFolder::HostCommand(const std::vector<std::string>& hostArguments,
                                                 const std::vector<std::string>& gameArguments) const {
    std::vector<std::string> arguments{"--game-dir", path_.string(), "--fps", "0"};
    arguments.insert(arguments.end(), hostArguments.begin(), hostArguments.end());
    arguments.push_back("--");
    arguments.insert(arguments.end(), gameArguments.begin(), gameArguments.end());
    return arguments;
}

std::vector<std::string> GameFolder::Environment(const std::vector<std::string>& environment) const {
    // The machine root lies inside the game folder, so what is written there goes away with it.
    std::vector<std::string> env{"VANTOREL_MACHINE_ROOT=" + (path_ / "machine").string()};
    env.insert(env.end(), environment.begin(), environment.end());
    return env;
}

ChildResult GameFolder::Run(const std::vector<std::string>& hostArguments,
                                         const std::vector<std::string>& gameArguments,
                                         const std::vector<std::string>& environment) const {
    return RunProgram(GameHostProgram(), HostCommand(hostArguments, gameArguments), Environment(environment));
}

std::unique_ptr<ChildProcess> GameFolder::Start(const std::vector<std::string>& hostArguments,
                                                const std::vector<std::string>& gameArguments,
                                                const std::vector<std::string>& environment) const {
    return std::make_unique<ChildProcess>(GameHostProgram(), HostCommand(hostArguments, gameArguments),
                                          Environment(environment));
}

std::vector<std::string> GameFolder::BootLog() const {
    std::ifstream in(PluginFolder() / "boot.log");
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        size_t stamp = line.find(' ');  // "hh:mm:ss.mmm text"
        // "10:00:00.000 loaded" becomes "loaded"; a line without a space is kept whole.
        texts.push_back(stamp == std::string::npos ? line : line.substr(stamp + 1));
    }
    return texts;
}

std::string MissingInOrder(const std::string& output, const std::vector<std::string>& lines) {
    size_t from = 0;
    for (const std::string& line : lines) {
        size_t at = output.find(line, from);
        if (at == std::string::npos) return "\"" + line + "\" (in this order)";
        // The search goes on behind the match, so a line listed twice must be printed twice. For
        // the output "a b a", the lines "b", "a" are found, while "b", "b" reports the second "b".
        from = at + line.size();
    }
    return "";
}

}  // namespace TestSupport
