#pragma once
// A program started by a test as a separate process, with its standard output and error read
// through one pipe. Tests wait for lines with a generous time limit, send signals and collect
// the exit code.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct ChildResult {
    int exitCode;  // the exit code, or 128 + the signal that ended it
    std::string output;
    long peakMemoryKiB = 0;  // the most resident memory the program held at any time
};

class ChildProcess {
public:
    // Starts `program` with `arguments`; `environment` entries ("NAME=value") are added to the
    // test's own environment (replacing a variable of the same name).
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads until the output holds `text`; false when the program ends or the time runs out first.
    bool WaitForOutput(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60));
    // The same for text printed after the first `from` bytes of the output.
    bool WaitForOutputAfter(size_t from, const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60));
    void Signal(int signal);
    // Reads to the end and reaps the program; after `limit` it is killed.
    ChildResult Wait(std::chrono::seconds limit = std::chrono::seconds(120));

    const std::string& Output() const { return output_; }
    // What the program has printed by now, reading what waits in the pipe without blocking.
    const std::string& OutputSoFar();

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string output_;
};

// Starts, waits and returns what the program printed.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {});

}  // namespace TestSupport
