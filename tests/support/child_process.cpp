/*
 * Forks a program with its output and error joined in one pipe, and gathers what it prints in
 * output_. ReadSome does the reading for the waiting methods, OutputSoFar and Wait, so text
 * arrives only while one of them runs. A pipe_ of -1 marks the end of the output, and a pid_ of -1
 * means there is no process left to signal or reap.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace TestSupport {
namespace {

// An inherited entry is dropped when an added one has the same name, the part before '='. With
// "A=1" and "B=2" inherited and "B=3" added, the result is "A=1", "B=3".
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& added) {
    std::vector<std::string> merged;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        std::string current = *entry;
        bool replaced = false;
        for (const std::string& extra : added) replaced = replaced || nameOf(extra) == nameOf(current);
        if (!replaced) merged.push_back(current);
    }
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

// The pointers lead into the strings themselves, so `texts` must outlive them and stay unchanged.
// The closing null is the end mark that execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = MergedEnvironment(environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(envp);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of programs started by other calls. The copies that
    // dup2 makes below do not carry the flag, so the child's output survives execve.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        execve(program.c_str(), argvPointers.data(), envPointers.data());
        const char message[] = "cannot start the program\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers that
        // the child copied from the test.
        _exit(127);
    }
    // The parent must drop its own write end, or read would never report the end of the output.
    close(fds[1]);
    pipe_ = fds[0];
}

// A program that was not waited for is killed and reaped here, so none outlives its test or stays
// a zombie.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pipe_ >= 0) close(pipe_);
}

// Makes at most one read. False means either that the time ran out, with pipe_ still open, or that
// the output ended, with pipe_ set to -1; Wait tells the two apart by this.
bool ChildProcess::ReadSome(std::chrono::steady_clock::time_point deadline) {
    if (pipe_ < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{pipe_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(pipe_, buffer, sizeof buffer);
    if (got <= 0) {
        close(pipe_);
        pipe_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<size_t>(got));
    return true;
}

const std::string& ChildProcess::OutputSoFar() {
    pollfd waiting{pipe_, POLLIN, 0};
    // The poll with no timeout has already found something to read, so the one-second deadline is
    // not waited out.
    while (pipe_ >= 0 && poll(&waiting, 1, 0) > 0 && ReadSome(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
    return output_;
}

// Searches the whole output, including text read earlier, so a repeated line matches at once;
// WaitForOutputAfter is for those.
bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
        if (!ReadSome(deadline)) return output_.find(text) != std::string::npos;
    }
    return true;
}

bool ChildProcess::WaitForOutputAfter(size_t from, const std::string& text, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto found = [&] { return output_.size() > from && output_.find(text, from) != std::string::npos; };
    while (!found()) {
        if (!ReadSome(deadline)) return found();
    }
    return true;
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

ChildResult ChildProcess::Wait(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (ReadSome(deadline)) {
    }
    if (pipe_ >= 0) kill(pid_, SIGKILL);  // out of time
    int status = 0;
    rusage usage{};
    // wait4 reaps the program and also yields its resource usage, from which the peak memory is
    // taken.
    wait4(pid_, &status, 0, &usage);
    // The id may be reused once reaped, so Signal and the destructor must not use it again.
    pid_ = -1;
    // A program killed by SIGKILL, signal 9, gives 137.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, output_, usage.ru_maxrss};
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    ChildProcess child(program, arguments, environment);
    return child.Wait();
}

}  // namespace TestSupport
