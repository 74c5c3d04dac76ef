/*
 * Spawns the game server and learns its port from the first line it prints. A port_ of 0 stands
 * for any failed start, which started() reports. The server writes its messages to log_, which
 * LogLines parses afresh on each call and Received filters by kind. Stop ends and reaps the
 * process, and the destructor calls it before it removes the log.
 */
#include "tests/support/game_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace Vantorel::Testing {
namespace {

// Reads the server's first line of output, "gameserver listening on 127.0.0.1:PORT".
uint16_t ReadPort(int output, std::chrono::seconds limit) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && text.find('\n') == std::string::npos) {
        pollfd waiting{output, POLLIN, 0};
        // Short polls let the loop check the deadline again even when the server prints nothing.
        if (poll(&waiting, 1, 100) <= 0) continue;
        char buffer[256];
        ssize_t count = read(output, buffer, sizeof buffer);
        // The output ended or failed before a full line came, so there is no port to report.
        if (count <= 0) return 0;
        text.append(buffer, static_cast<size_t>(count));
    }
    size_t colon = text.rfind(':', text.find('\n'));
    if (text.rfind("gameserver listening on ", 0) != 0 || colon == std::string::npos) return 0;
    return static_cast<uint16_t>(std::stoi(text.substr(colon + 1)));
}

}  // namespace

GameServerProcess::GameServerProcess(std::vector<std::string> options) {
    static int counter = 0;
    log_ = std::filesystem::temp_directory_path() /
           ("gameserver-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".jsonl");
    // Port 0 has the system pick a free port, so servers of parallel tests do not collide.
    std::vector<std::string> arguments = {VANTOREL_BIN_DIR "/gameserver", "--port", "0", "--log", log_.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to the pipe; standard error stays the test's own.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the write end closed here, ReadPort sees the end of the output if the server dies
    // early.
    close(pipe[1]);
    output_ = pipe[0];
    if (spawned != 0) {
        // pid_ has no dependable value after a failed spawn, and Stop must not signal it.
        pid_ = -1;
        return;
    }
    port_ = ReadPort(output_, std::chrono::seconds(20));
}

GameServerProcess::~GameServerProcess() {
    // The server is stopped while the pipe still has a reader, so late output cannot end it with
    // SIGPIPE, and the log is removed only once its writer is gone.
    Stop();
    if (output_ >= 0) close(output_);
    std::filesystem::remove(log_);
}

std::string GameServerProcess::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<nlohmann::json> GameServerProcess::LogLines() const {
    std::vector<nlohmann::json> lines;
    std::ifstream file(log_);
    std::string line;
    while (std::getline(file, line)) {
        // The server may be in the middle of writing the last line, so text that does not parse is
        // skipped instead of throwing.
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
}

std::vector<nlohmann::json> GameServerProcess::Received(int kind) const {
    std::vector<nlohmann::json> lines;
    for (nlohmann::json& line : LogLines()) {
        if (line.value("kind", -1) == kind) lines.push_back(std::move(line));
    }
    return lines;
}

void GameServerProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

// A second call returns -1 without signalling, because the first one cleared pid_. A server that
// was killed by a signal also gives -1, as does one that outlasted the limit and got SIGKILL.
int GameServerProcess::Stop(std::chrono::seconds limit) {
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path GameServerProcess::WriteScript(const std::string& name, const std::string& text) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gameserver-script-" + std::to_string(getpid()) + "-" + name);
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
}

}  // namespace Vantorel::Testing
