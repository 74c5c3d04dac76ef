#include "launcher/app/processes.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "launcher/app/ascii.h"
#include "launcher/app/system_error.h"
#include "platform/win/clock.h"
#include "platform/win/command_line.h"
#include "platform/win/environment.h"
#include "platform/win/processes.h"
#include "platform/win/text.h"

namespace util {
namespace {

// How long the output may still take once the child has ended: what it printed is in the pipe
// already, so only a process that inherited the pipe and lives on can hold the read this long.
constexpr auto kOutputGrace = std::chrono::seconds(2);
constexpr std::size_t kReadProbeBytes = 8 * 1024;

std::string command_line(std::string_view program, const std::vector<std::string>& args) {
    std::vector<std::string> words{std::string(program)};
    words.insert(words.end(), args.begin(), args.end());
    return Win::BuildCommandLine(words);
}

bool is_launcher_control_variable(std::string_view entry) {
    std::string name = ascii_uppercase(entry.substr(0, entry.find('=')));
    return name == "LAUNCHER_MODE" || name == "LAUNCHER_SHOT" || name == "LAUNCHER_UITEST" ||
           name == "LAUNCHER_UITEST_STEPS" ||
           name == "ELECTRON_RUN_AS_NODE" || name.starts_with("PORTABLE_EXECUTABLE");
}

// Reads the child's output to its end (or until cancelled) and closes the pipe.
std::string drain_pipe_thread(Win::PipeReader& pipe) {
    std::string output;
    char probe[kReadProbeBytes];
    std::size_t got = 0;
    while (pipe.Read(probe, sizeof probe, got) && got > 0) {
        output.append(probe, got);
    }
    pipe.Close();
    return output;
}

// Waits for the child: its exit code, or none when the time-out ended it. The time-out counts on
// the machine's steady clock, so a test that drives the clock decides when it comes.
std::optional<Win::DWORD> wait_for_child(const Win::ProcessHandle& process, Win::JobObject& job,
                                         std::optional<std::chrono::milliseconds> timeout) {
    if (!timeout) {
        process.Wait(Win::INFINITE);
        return process.ExitCode();
    }
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        process.Wait(Win::INFINITE);
        ended = true;
        Win::WakeClockWaiters();
    });
    const auto limit = std::min<std::int64_t>(timeout->count(), Win::INFINITE - 1);
    const bool in_time = Win::WaitOnClock(Win::DWORD(std::max<std::int64_t>(limit, 0)), [&] { return ended.load(); });
    if (!in_time) {
        // A child that ended just now denies the termination; that is fine.
        job.Terminate(1);
    }
    waiter.join();
    if (!in_time) {
        return std::nullopt;
    }
    return process.ExitCode();
}

}  // namespace

Result<std::uint32_t> spawn_process(std::string_view program, const std::vector<std::string>& args,
                                    const std::optional<std::string>& working_folder,
                                    bool clean_environment) {
    Win::StartupInfo startup;
    startup.currentDirectory = working_folder;
    if (clean_environment) {
        std::vector<std::string> variables = Win::GetEnvironmentStrings();
        std::erase_if(variables, is_launcher_control_variable);
        startup.environment = std::move(variables);
    }
    Win::CreatedProcess created;
    Win::DWORD flags = Win::DETACHED_PROCESS | Win::CREATE_NEW_PROCESS_GROUP;
    if (!Win::CreateProcess(command_line(program, args), flags, startup, created)) {
        return last_system_error();
    }
    return std::uint32_t(created.process.Id());
}

std::optional<CommandResult> run_with_timeout(std::string_view program,
                                              const std::vector<std::string>& args,
                                              std::optional<std::chrono::milliseconds> timeout) {
    Win::StartupInfo startup;
    startup.stdoutToPipe = true;
    Win::CreatedProcess created;
    if (!Win::CreateProcess(command_line(program, args), Win::CREATE_NO_WINDOW, startup, created)) {
        return std::nullopt;
    }
    // The job ends what the child started along with it; those processes hold the output
    // pipe open and would keep the read from ever ending.
    Win::JobObject job;
    job.Assign(created.process);
    std::packaged_task<std::string()> drain([&pipe = created.stdoutPipe] {
        return drain_pipe_thread(pipe);
    });
    std::future<std::string> output = drain.get_future();
    std::thread reader(std::move(drain));

    std::optional<Win::DWORD> code = wait_for_child(created.process, job, timeout);
    if (output.wait_for(kOutputGrace) == std::future_status::timeout) {
        created.stdoutPipe.Cancel();
    }
    reader.join();

    CommandResult result;
    result.output = Win::Narrow(Win::Widen(output.get()));  // ill-formed UTF-8 -> U+FFFD
    if (code) {
        result.code = std::int32_t(*code);
        result.success = *code == 0;
    }
    return result;
}

}  // namespace util
