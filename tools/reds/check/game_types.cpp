/*
 * Obtains the type table as text by running the game host once and reading the file it writes.
 * DumpGameTypes creates a temporary folder, gives the program paths inside it, waits through
 * RunQuietly and returns the file's content. A failed step gives nothing and sets the error text.
 */
#include "tools/reds/check/game_types.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace Reds {
namespace {

namespace fs = std::filesystem;

// Removes the temporary folder however the run ends.
struct TemporaryFolder {
    fs::path path;
    ~TemporaryFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Runs the program with its output discarded; its exit status, or -1 when it did not start.
int RunQuietly(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers borrow from the arguments, which must stay unchanged until the spawn; the cast
    // is there for the call's signature.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A program ended by a signal gives 128 plus its number, so signal 9 becomes 137 and cannot
    // pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

fs::path GameHostBesideSelf() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("gamehost") : self.parent_path() / "gamehost";
}

std::optional<std::string> DumpGameTypes(const fs::path& gamehost, std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "reds-check-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards the pattern holds the real folder
    // name.
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a temporary game folder";
        return std::nullopt;
    }
    // From here on, every return removes the folder; the text is copied out before that happens.
    TemporaryFolder folder{pattern};
    fs::path table = folder.path / "types.json";
    int status = RunQuietly({gamehost.string(), "--game-dir", (folder.path / "game").string(), "--frames", "1", "--no-scripts",
                             "--dump-types", table.string()});
    if (status != 0) {
        error = gamehost.string() + (status < 0 ? " did not start" : " ended with " + std::to_string(status));
        return std::nullopt;
    }
    std::ifstream in(table, std::ios::binary);
    if (!in) {
        error = gamehost.string() + " wrote no type table";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace Reds
