/*
 * Starts host programs as Windows child processes, follows them to their end and lists those of
 * this machine. CreateProcess splits the command line, resolves the program, spawns it with an
 * exit pipe on fd 3 and gives the shared ProcessState to a detached WatchChild thread, which reaps
 * the child and fills in the exit code. Copies of a ProcessHandle read or wait on that state under
 * its mutex. In the child, TakeOwnExitChannel picks up the pipe at start and
 * ReportExitCodeToParent writes the full code into it before the exit. Captured output takes a
 * separate pipe, read through PipeReader.
 */
#include "platform/win/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/win/argv.h"
#include "platform/win/environment.h"
#include "platform/win/known_folders.h"
#include "platform/win/modules.h"
#include "platform/win/paths.h"
#include "platform/win/proc_entry.h"
#include "platform/win/system_programs.h"

namespace Win {

namespace fs = std::filesystem;

// The child's fd that carries its full exit code back, and the variable that names it.
constexpr int kExitChannelFd = 3;
constexpr const char* kExitChannelVariable = "VANTOREL_EXIT_CODE_FD";

// One message on the exit channel. Its 8 bytes are below PIPE_BUF, so the write is not mixed with
// a record from another process.
struct ExitRecord {
    uint32_t processId;
    uint32_t exitCode;
};

// Shared by the copies of a ProcessHandle and the watcher thread. The mutex guards exited,
// exitCode and terminatedWith; pid and exitChannel are set before the thread starts and stay as
// they are.
struct ProcessState {
    pid_t pid = 0;
    int exitChannel = -1;  // read end
    std::mutex mutex;
    std::condition_variable ended;
    bool exited = false;
    DWORD exitCode = STILL_ACTIVE;
    // Set by Terminate before it kills, so that the watcher can report the caller's code instead
    // of one made from the signal.
    std::optional<DWORD> terminatedWith;

    ~ProcessState() {
        if (exitChannel >= 0) {
            close(exitChannel);
        }
    }
};

namespace {

// ---- the exit channel of this process, when a parent of this machine started it ----

int TakeOwnExitChannel() {
    const char* named = std::getenv(kExitChannelVariable);
    if (named == nullptr) {
        return -1;
    }
    int fd = std::atoi(named);
    unsetenv(kExitChannelVariable);  // the channel is ours alone, not our children's
    // fcntl also tests the number: it fails when no such fd is open, and this process then reports
    // to nobody.
    if (fd < 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        return -1;
    }
    return fd;
}

// Taken during static initialisation, so that children started from main onwards inherit neither
// the fd nor the variable.
const int ownExitChannel = TakeOwnExitChannel();

// ---- finding the program ----

bool HasExtension(std::string_view path) {
    // Just the last part of the path counts: "C:\v1.0\tool" has no extension although a folder
    // name holds a dot.
    size_t name = path.find_last_of("\\/");
    std::string_view file = name == std::string_view::npos ? path : path.substr(name + 1);
    return file.find('.') != std::string_view::npos;
}

// Windows runs a program file by its format, whatever its attributes; the host wants the
// execute bit, which files written through this machine's calls do not get (an installer's copy
// of a program, a downloaded setup). A program image of the host's format is given the bit when
// it is started.
bool RunnableOnHost(const fs::path& host) {
    if (access(host.c_str(), X_OK) == 0) return true;
    char magic[4] = {};
    std::ifstream image(host, std::ios::binary);
    // The literal is split because "\x7FELF" would take the E as a further hex digit. A file
    // shorter than four bytes fails the read and is refused.
    if (!image.read(magic, sizeof magic) || std::string_view(magic, 4) != "\x7F" "ELF") return false;
    struct stat info;
    return stat(host.c_str(), &info) == 0 && chmod(host.c_str(), info.st_mode | S_IXUSR | S_IXGRP | S_IXOTH) == 0;
}

std::optional<fs::path> ExistingProgram(std::string_view windowsPath) {
    if (std::optional<fs::path> standIn = FindSystemProgram(windowsPath)) {
        return standIn;
    }
    std::optional<fs::path> host = ToHostPath(windowsPath);
    std::error_code error;
    if (host && fs::is_regular_file(*host, error) && RunnableOnHost(*host)) {
        return host;
    }
    return std::nullopt;
}

// Windows adds ".exe" to a name without extension; a host program has none, so this machine
// also takes the name as written.
std::optional<fs::path> ProgramAt(std::string_view windowsPath) {
    if (!HasExtension(windowsPath)) {
        if (auto withExe = ExistingProgram(std::string(windowsPath) + ".exe")) {
            return withExe;
        }
    }
    return ExistingProgram(windowsPath);
}

// The order is the search order: the first folder that yields a runnable program decides.
std::vector<std::string> SearchFolders() {
    std::string exe = GetModuleFileName(nullptr);
    std::string systemRoot = GetEnvironmentVariable("SystemRoot").value_or("C:\\windows");
    return {exe.substr(0, exe.find_last_of('\\')), GetCurrentDirectory(),
            systemRoot + "\\System32", systemRoot,
            systemRoot + "\\System32\\WindowsPowerShell\\v1.0"};
}

// A separator or a colon makes the text a path, which is tried as it stands; a bare name such as
// "tool" goes through the folders.
std::optional<fs::path> ResolveProgram(std::string_view program) {
    if (program.find_first_of("\\/:") != std::string_view::npos) {
        return ProgramAt(program);
    }
    for (const std::string& folder : SearchFolders()) {
        if (auto found = ProgramAt(folder + "\\" + std::string(program))) {
            return found;
        }
    }
    return std::nullopt;
}

// ---- starting ----

// Keeps fds 0 to kExitChannelFd free in the parent's view, so that the child's dup2 onto them
// never meets the same number.
int MovedAboveStandardFds(int fd) {
    if (fd > kExitChannelFd) {
        return fd;
    }
    // Takes the lowest free number from 4 up. An exit pipe left on fd 1, for example, would be
    // overwritten in the child by the action that sets up standard output, before it could be
    // copied to fd 3.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, kExitChannelFd + 1);
    close(fd);
    return moved;
}

bool MakePipe(int fds[2]) {
    // Close-on-exec keeps both ends out of other children; one that held a write end would keep
    // the reader from seeing the end of the pipe. The dup2 in SpawnChild gives the intended child
    // a copy without the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    fds[0] = MovedAboveStandardFds(fds[0]);
    fds[1] = MovedAboveStandardFds(fds[1]);
    return fds[0] >= 0 && fds[1] >= 0;
}

std::vector<std::string> ChildEnvironment(const StartupInfo& startup) {
    std::vector<std::string> variables =
        startup.environment ? *startup.environment : GetEnvironmentStrings();
    // Old entries go first, whether inherited or given by the caller, so that each of the two
    // names occurs once, with the value for this child.
    std::erase_if(variables, [](const std::string& entry) {
        return entry.starts_with("VANTOREL_MACHINE_ROOT=") ||
               entry.starts_with(std::string(kExitChannelVariable) + "=");
    });
    variables.push_back("VANTOREL_MACHINE_ROOT=" + MachineRoot().string());
    variables.push_back(std::string(kExitChannelVariable) + "=" + std::to_string(kExitChannelFd));
    return variables;
}

// The result points into the given strings and ends with the null that posix_spawn expects. The
// strings must stay alive and unchanged while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Ties the two spawn objects to a scope, so that an early return from SpawnChild also frees them.
// A copy would destroy them twice, hence none is allowed.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

void SetUpAttributes(posix_spawnattr_t& attributes, DWORD creationFlags) {
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Either choice makes the child the leader of a group whose id is its own pid, which
    // JobObject::Terminate relies on. The flags are not combined because a session leader may not
    // change its group.
    flags |= (creationFlags & DETACHED_PROCESS) ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Blocked and ignored signals survive an exec, so both are reset: a parent that ignores
    // SIGPIPE, for example, would otherwise pass that on to the child.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
}

// Gives the code for a child that reported none itself. A normal exit keeps its 8-bit status; a
// fatal signal becomes the code that a Windows program would show for the same failure.
DWORD ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) {
        return DWORD(WEXITSTATUS(status));
    }
    switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGBUS: return 0xC0000005;  // access violation
        case SIGILL: return 0xC000001D;  // illegal instruction
        case SIGFPE: return 0xC0000094;  // integer division by zero
        case SIGABRT: return 3;          // abort() ends a Windows program with 3
        default: return 1;               // ended from outside
    }
}

// Reads until the channel is empty and keeps the last record with the child's own id. Other ids do
// occur: when the child is a shell, the programs it runs can inherit the channel and report on it
// too, and their codes are not the shell's.
std::optional<DWORD> ReportedExitCode(int channel, pid_t pid) {
    std::optional<DWORD> code;
    ExitRecord record{};
    while (read(channel, &record, sizeof record) == ssize_t(sizeof record)) {
        if (record.processId == uint32_t(pid)) {
            code = record.exitCode;
        }
    }
    return code;
}

// Waits for the child's end without reaping it first, so that no other process can take its id
// while a Terminate might still signal it.
void WatchChild(std::shared_ptr<ProcessState> state) {
    siginfo_t info{};
    while (waitid(P_PID, id_t(state->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    // Terminate takes the same lock, so it runs either before the reaping, while the id still
    // belongs to the child, or after exited is set, when it sends no signal.
    std::lock_guard lock(state->mutex);
    int status = 0;
    while (waitpid(state->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A process that the child started may still hold the write end. A blocking read would then
    // wait for that process too, with the mutex held.
    fcntl(state->exitChannel, F_SETFL, O_NONBLOCK);
    std::optional<DWORD> reported = ReportedExitCode(state->exitChannel, state->pid);
    // The caller's code counts only if SIGKILL really ended the child. One that had already exited
    // by itself when Terminate came keeps its own code.
    bool killedByUs = state->terminatedWith && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    state->exitCode = killedByUs ? *state->terminatedWith
                                 : reported.value_or(ExitCodeFromStatus(status));
    state->exited = true;
    state->ended.notify_all();
}

// Returns a Windows error code and sets pid on success. The file actions run in the child in the
// order in which they are added here.
DWORD SpawnChild(const fs::path& program, std::vector<std::string> arguments, DWORD creationFlags,
                 const StartupInfo& startup, int stdoutWrite, int exitWrite, pid_t& pid) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutWrite >= 0) {
        posix_spawn_file_actions_adddup2(&setup.actions_, stdoutWrite, 1);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions_, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&setup.actions_, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions_, exitWrite, kExitChannelFd);
    std::string folder;
    if (startup.currentDirectory) {
        std::optional<fs::path> host = ToHostPath(*startup.currentDirectory);
        std::error_code error;
        // Checked before the spawn, so that a missing folder gives ERROR_DIRECTORY and not an
        // error that seems to concern the program.
        if (!host || !fs::is_directory(*host, error)) {
            return ERROR_DIRECTORY;
        }
        folder = host->string();
        posix_spawn_file_actions_addchdir_np(&setup.actions_, folder.c_str());
    }
    SetUpAttributes(setup.attributes_, creationFlags);
    std::vector<std::string> environment = ChildEnvironment(startup);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    int error = posix_spawn(&pid, program.c_str(), &setup.actions_, &setup.attributes_,
                            argv.data(), envp.data());
    // posix_spawn returns the error number itself, so errno is not consulted.
    return error == 0 ? ERROR_SUCCESS : ErrorFromErrno(error, program);
}

}  // namespace

// ---- ProcessHandle ----

DWORD ProcessHandle::Id() const { return state_ ? DWORD(state_->pid) : 0; }

// Needs a valid handle. The predicate is checked before any waiting, so a timeout of 0 just asks,
// and a process that has already ended answers at once.
DWORD ProcessHandle::Wait(DWORD timeoutMs) const {
    std::unique_lock lock(state_->mutex);
    auto exited = [this] { return state_->exited; };
    if (timeoutMs == INFINITE) {
        state_->ended.wait(lock, exited);
        return WAIT_OBJECT_0;
    }
    bool done = state_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), exited);
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// Needs a valid handle. A program that itself ends with 259 looks like a running one here; Wait
// tells the two apart.
DWORD ProcessHandle::ExitCode() const {
    std::lock_guard lock(state_->mutex);
    return state_->exitCode;
}

bool ProcessHandle::Terminate(DWORD exitCode) const {
    std::lock_guard lock(state_->mutex);
    if (state_->exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Must be set before the lock is released, since the watcher reads it as soon as it gets the
    // lock. The call does not wait for the end: ExitCode can still give STILL_ACTIVE right
    // afterwards.
    state_->terminatedWith = exitCode;
    kill(state_->pid, SIGKILL);
    SetLastError(ERROR_SUCCESS);
    return true;
}

// ---- PipeReader ----

PipeReader::PipeReader(int fd) : fd_(fd) {
    if (fd_ >= 0) {
        // Read polls this eventfd beside the pipe, which lets another thread wake it without
        // touching the pipe's fd.
        cancelFd_ = eventfd(0, EFD_CLOEXEC);
    }
}

PipeReader::~PipeReader() {
    Close();
    if (cancelFd_ >= 0) {
        close(cancelFd_);
    }
}

PipeReader::PipeReader(PipeReader&& other) noexcept : fd_(other.fd_), cancelFd_(other.cancelFd_) {
    other.fd_ = -1;
    other.cancelFd_ = -1;
}

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
    // Without this test, assigning a reader to itself would close its own descriptors.
    if (this != &other) {
        Close();
        if (cancelFd_ >= 0) {
            close(cancelFd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        cancelFd_ = std::exchange(other.cancelFd_, -1);
    }
    return *this;
}

// The size must be above 0: a read of 0 bytes gives the same `got` of 0 as the end of the pipe.
bool PipeReader::Read(char* buffer, size_t size, size_t& got) {
    got = 0;
    auto fail = [](DWORD error) {
        SetLastError(error);
        return false;
    };
    if (fd_ < 0) {
        return fail(ERROR_INVALID_HANDLE);
    }
    pollfd waits[2] = {{fd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
    for (;;) {
        int ready = poll(waits, cancelFd_ >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return fail(ErrorFromErrno(errno));
        }
        // Checked before the pipe, so a cancel wins even when data is waiting. The eventfd is not
        // read back, which is why later reads fail as well.
        if (waits[1].revents != 0) {
            return fail(ERROR_OPERATION_ABORTED);
        }
        // Also reached when poll reports just a hang-up: read then returns 0, which marks the end
        // of the pipe.
        ssize_t count = read(fd_, buffer, size);
        if (count >= 0) {
            got = size_t(count);
            SetLastError(ERROR_SUCCESS);
            return true;
        }
        if (errno != EINTR && errno != EAGAIN) {
            return fail(ErrorFromErrno(errno));
        }
    }
}

void PipeReader::Cancel() {
    if (cancelFd_ >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(cancelFd_, &one, sizeof one);
        (void)ignored;
    }
}

// Leaves the cancel eventfd open until destruction or assignment, so that a Cancel from another
// thread still finds it.
void PipeReader::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

// ---- CreateProcess ----

bool CreateProcess(std::string_view commandLine, DWORD creationFlags, const StartupInfo& startup,
                   CreatedProcess& created) {
    auto fail = [](DWORD error) {
        SetLastError(error);
        return false;
    };
    // The first argument stays as written: it becomes the child's argv[0], while the resolved host
    // path is used only to start the program.
    std::vector<std::string> arguments = CommandLineToArgv(commandLine);
    if (arguments.empty() || arguments[0].empty()) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    std::optional<fs::path> program = ResolveProgram(arguments[0]);
    if (!program) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    int exitPipe[2];
    if (!MakePipe(exitPipe)) {
        return fail(ErrorFromErrno(errno));
    }
    int outPipe[2] = {-1, -1};
    if (startup.stdoutToPipe && !MakePipe(outPipe)) {
        close(exitPipe[0]);
        close(exitPipe[1]);
        return fail(ErrorFromErrno(errno));
    }
    pid_t pid = 0;
    DWORD error = SpawnChild(*program, arguments, creationFlags, startup, outPipe[1], exitPipe[1], pid);
    // The parent must drop its copies of the write ends. With its own copy of the output pipe
    // open, Read would wait forever after the child has ended.
    close(exitPipe[1]);
    if (outPipe[1] >= 0) {
        close(outPipe[1]);
    }
    if (error != ERROR_SUCCESS) {
        close(exitPipe[0]);
        if (outPipe[0] >= 0) {
            close(outPipe[0]);
        }
        return fail(error);
    }
    // `created` is filled in only from here on, so a failed call leaves it as it was.
    auto state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->exitChannel = exitPipe[0];
    // The thread holds its own reference to the state, so the child is reaped even when the caller
    // drops each handle early.
    std::thread(WatchChild, state).detach();
    created.process = ProcessHandle(state);
    created.stdoutPipe = PipeReader(outPipe[0]);
    SetLastError(ERROR_SUCCESS);
    return true;
}

// ---- JobObject ----

void JobObject::Assign(const ProcessHandle& process) { processes_.push_back(process); }

void JobObject::Terminate(DWORD exitCode) {
    for (const ProcessHandle& process : processes_) {
        // The result is ignored on purpose: a leader that has already ended keeps its code, and
        // the rest of its group is still to be killed.
        process.Terminate(exitCode);
        // The group outlives its leader while any process it started still runs.
        kill(-pid_t(process.Id()), SIGKILL);
    }
}

// ---- this process ----

void ReportExitCodeToParent(DWORD exitCode) {
    if (ownExitChannel < 0) {
        return;
    }
    ExitRecord record{uint32_t(getpid()), exitCode};
    ssize_t ignored = write(ownExitChannel, &record, sizeof record);
    (void)ignored;
}

void ExitProcess(DWORD exitCode) {
    ReportExitCodeToParent(exitCode);
    // The host keeps 8 bits: 70000 becomes 112 here, while a parent on this machine has already
    // been sent 70000.
    std::exit(int(exitCode & 0xFF));
}

DWORD GetCurrentProcessId() { return DWORD(getpid()); }

// ---- snapshot ----

std::vector<ProcessEntry> ListProcesses() {
    return ListProcesses([](std::string_view) { return true; });
}

std::vector<ProcessEntry> ListProcesses(const std::function<bool(std::string_view exeFile)>& wanted) {
    std::vector<ProcessEntry> entries;
    const std::string machine = MachineRoot().string();
    const std::string self = std::to_string(getpid());
    std::error_code error;
    // An error while stepping through the folder ends the loop, and the entries gathered so far
    // are returned.
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string exeText = ProcProgram(it->path());
        // Covers kernel threads, processes of other users and those that ended since the folder
        // was listed.
        if (exeText.empty()) {
            continue;
        }
        std::string exeFile = fs::path(exeText).filename().string();
        // Asked before the machine is looked up, because that reads the process's environment.
        if (!wanted(exeFile)) {
            continue;
        }
        // This process is exempt because its root can be changed while it runs, whereas its entry
        // shows the environment it started with. A process that names no root compares unequal and
        // is skipped.
        if (name != self && ProcMachineRoot(it->path()) != machine) {
            continue;  // a process of another machine: tests side by side never see each other's
        }
        ProcessEntry entry;
        entry.id = DWORD(std::stoul(name));
        entry.parentId = ProcParentId(it->path());
        entry.exePath = ToWindowsPath(exeText);
        entry.exeFile = std::move(exeFile);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace Win
