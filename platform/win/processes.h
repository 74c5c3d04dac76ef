#pragma once
// Child processes as Windows starts and ends them. Children are real host processes.
//
// CreateProcess takes one command line, as on Windows; its first argument names the program:
// a path text, or a bare name that is searched the way Windows searches (".exe" added when the
// name has no extension): the running program's folder, the current folder, the system folder,
// the Windows folder and the system's PowerShell folder. A Windows program that this machine
// provides as a stand-in (system_programs.h) runs as its stand-in; any other program must be a
// host executable at the mapped path. The rest of the line is split by the Windows rules
// (argv.h) into the host's argument vector.
//
// Every child starts in a process group of its own (with DETACHED_PROCESS, in a session of its
// own), so that a job object can end it together with the processes it started. Children share
// this machine: they inherit VANTOREL_MACHINE_ROOT. Exit codes are 32-bit as on Windows; a
// program of this machine reports its full code through ExitProcess, any other program gives
// the host's 8-bit status.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/waits.h"

namespace Win {

inline constexpr DWORD DETACHED_PROCESS = 0x00000008;
inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

inline constexpr DWORD STILL_ACTIVE = 259;

struct ProcessState;

// A handle of a started process. Copies refer to the same process.
class ProcessHandle {
public:
    ProcessHandle() = default;
    explicit ProcessHandle(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

    bool Valid() const { return state_ != nullptr; }
    DWORD Id() const;

    // WaitForSingleObject: WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT before.
    DWORD Wait(DWORD timeoutMs) const;

    // GetExitCodeProcess: STILL_ACTIVE while the process runs.
    DWORD ExitCode() const;

    // TerminateProcess: ends the process (not its children) with the given exit code. False
    // with ERROR_ACCESS_DENIED once it has ended already.
    bool Terminate(DWORD exitCode) const;

private:
    std::shared_ptr<ProcessState> state_;
};

// The read end of an anonymous pipe; closed on destruction.
class PipeReader {
public:
    explicit PipeReader(int fd = -1);
    ~PipeReader();
    PipeReader(PipeReader&& other) noexcept;
    PipeReader& operator=(PipeReader&& other) noexcept;
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // ReadFile: blocks until data arrives; `got` is 0 at the end of the pipe (every writer
    // closed), which Windows reports as ERROR_BROKEN_PIPE and callers here treat the same.
    bool Read(char* buffer, size_t size, size_t& got);

    // CancelSynchronousIo: a Read blocked on another thread fails with ERROR_OPERATION_ABORTED,
    // and so does every later one. Safe to call from any thread while the reader is in Read.
    void Cancel();

    // Closes the pipe. Only the thread that reads may call it.
    void Close();

private:
    int fd_ = -1;
    int cancelFd_ = -1;
};

struct StartupInfo {
    // The child's current folder; none keeps the caller's.
    std::optional<std::string> currentDirectory;
    // "NAME=value" texts; none passes the caller's environment on.
    std::optional<std::vector<std::string>> environment;
    // Standard output into a pipe whose read end the caller gets. Otherwise every standard
    // handle is connected to nothing (the NUL device).
    bool stdoutToPipe = false;
};

struct CreatedProcess {
    ProcessHandle process;
    PipeReader stdoutPipe;
};

// False, with the reason for GetLastError, when the program could not be started
// (ERROR_FILE_NOT_FOUND when it is not found).
bool CreateProcess(std::string_view commandLine, DWORD creationFlags, const StartupInfo& startup,
                    CreatedProcess& created);

// A job object: ends its processes together with every process they started.
class JobObject {
public:
    // AssignProcessToJobObject.
    void Assign(const ProcessHandle& process);
    // TerminateJobObject: ends every process of the job; assigned processes report `exitCode`.
    void Terminate(DWORD exitCode);

private:
    std::vector<ProcessHandle> processes_;
};

// Ends this process with a full 32-bit exit code, running exit handlers, as ExitProcess does.
// The parent on this machine receives the whole code.
[[noreturn]] void ExitProcess(DWORD exitCode);

// Hands this process's exit code to a parent of this machine; every way out of the process that
// takes a code calls it (ExitProcess, TerminateProcess of process_exit.h).
void ReportExitCodeToParent(DWORD exitCode);

struct ProcessEntry {
    DWORD id = 0;
    DWORD parentId = 0;
    std::string exeFile;  // the program's file name, as the process snapshot gives it
    std::string exePath;  // the program's full path as a Windows text
};

// A snapshot of the running processes of this machine that this user may inspect: this process
// and those that were started on the same machine root (the processes of another machine, such
// as a test's beside this one, are not listed).
std::vector<ProcessEntry> ListProcesses();

// The same snapshot limited to the processes whose program file name `wanted` accepts. Telling a
// process's machine reads its whole environment, so a poll for a few names asks only about those.
std::vector<ProcessEntry> ListProcesses(const std::function<bool(std::string_view exeFile)>& wanted);

DWORD GetCurrentProcessId();

}  // namespace Win
