/*
 * Forks a browser and exchanges JSON commands and answers with it over two pipes. Send, Request
 * and Call go through Write, which numbers the command, registers who wants the answer and writes
 * the text; ReadLoop, on its own thread, matches answers to those registrations by id and passes
 * other messages to the event handler. mutex_ guards the id counter, closed_ and both maps, while
 * writeMutex_ guards the write end. Start comes first, and one object serves one run, because
 * closed_ is not cleared once set.
 */
#include "platform/browser/runtime/devtools_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace BrowserRuntime {
namespace {

// Loops because write may take only part of the data: with 100 bytes and a first write of 60, data
// moves on by 60 and the remaining 40 go next. An interrupted call is repeated; other errors and a
// zero return give up, possibly with part of the data already sent.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

DevToolsPipe::~DevToolsPipe() { Stop(); }

bool DevToolsPipe::Start(const std::string& program, const std::vector<std::string>& arguments,
                         EventHandler onEvent) {
    int commands[2];
    int answers[2];
    // Close-on-exec keeps our ends out of the browser. If it inherited the write end of its own
    // command pipe, it would not see end of file when Stop closes ours.
    if (pipe2(commands, O_CLOEXEC) != 0) return false;
    if (pipe2(answers, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers refer into the strings of argv, so argv must not change from here on. All of
    // this is built before the fork, since the child of a threaded process should not allocate
    // memory.
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
        // The browser reads commands on 3 and writes to 4; nothing else of ours is inherited. The
        // ends are moved above 4 first, so that placing one cannot close the other.
        int in = fcntl(commands[0], F_DUPFD, 10);
        int out = fcntl(answers[1], F_DUPFD, 10);
        // dup2 leaves close-on-exec off on the new descriptor, so 3 and 4 survive execv.
        dup2(in, 3);
        dup2(out, 4);
        int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execv(program.c_str(), pointers.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the closing pipe ends ReadLoop there.
        _exit(127);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];
    // Both pipe ends are already in the fields, so Stop closes them; with child_ at -1 it skips
    // the wait.
    if (child_ < 0) {
        Stop();
        return false;
    }
    // Set before the thread starts, so the reader can use it without a lock.
    onEvent_ = std::move(onEvent);
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

int64_t DevToolsPipe::Write(const std::string& method, nlohmann::json params, const std::string& sessionId,
                            bool awaitAnswer, std::function<void(const nlohmann::json&)> onAnswer) {
    int64_t id;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return -1;
        id = nextId_++;
        // Registered before the text is written, because the answer can arrive before Write
        // returns. Ids count up from 1, so -1 is free to mean failure.
        if (awaitAnswer) answers_.emplace(id, std::nullopt);
        if (onAnswer) callbacks_.emplace(id, std::move(onAnswer));
    }
    nlohmann::json message{{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    // Invalid UTF-8 is replaced instead of making dump throw. A NUL inside a string is written as
    // an escape, so the one appended below is the only raw NUL and ends the message.
    std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\0');
    // Writes have a lock of their own: the reader must never wait for a writer.
    std::lock_guard lock(writeMutex_);
    // Checked under writeMutex_, under which Stop closes the descriptor and sets it to -1. The
    // lock also keeps messages of two threads from mixing.
    if (toBrowser_ < 0 || !WriteAll(toBrowser_, text.data(), text.size())) return -1;
    return id;
}

void DevToolsPipe::Send(const std::string& method, nlohmann::json params, const std::string& sessionId) {
    Write(method, std::move(params), sessionId, false);
}

void DevToolsPipe::Request(const std::string& method, nlohmann::json params, const std::string& sessionId,
                           std::function<void(const nlohmann::json& answer)> onAnswer) {
    Write(method, std::move(params), sessionId, false, std::move(onAnswer));
}

std::optional<nlohmann::json> DevToolsPipe::Call(const std::string& method, nlohmann::json params,
                                                 const std::string& sessionId, std::chrono::seconds limit) {
    int64_t id = Write(method, std::move(params), sessionId, true);
    std::unique_lock lock(mutex_);
    if (id < 0) {
        answers_.erase(id);
        return std::nullopt;
    }
    // An arriving answer wakes all waiters, so each checks its own slot. After a time-out the slot
    // is erased, and a late answer then finds none and is dropped.
    answered_.wait_for(lock, limit, [&] { return closed_ || answers_[id].has_value(); });
    std::optional<nlohmann::json> answer = std::move(answers_[id]);
    answers_.erase(id);
    if (!answer || answer->contains("error")) return std::nullopt;
    return answer->value("result", nlohmann::json::object());
}

void DevToolsPipe::ReadLoop() {
    std::string pending;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fromBrowser_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        // A read can end mid-message or hold several. If it brings one whole message, a NUL and
        // half of the next, the first is handled and the half stays in pending for the next read.
        for (size_t end; (end = pending.find('\0')) != std::string::npos;) {
            nlohmann::json message = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
            pending.erase(0, end + 1);
            if (message.is_discarded()) continue;
            if (message.contains("id")) {
                std::function<void(const nlohmann::json&)> callback;
                {
                    std::lock_guard lock(mutex_);
                    int64_t id = message["id"].get<int64_t>();
                    if (auto waiting = callbacks_.find(id); waiting != callbacks_.end()) {
                        callback = std::move(waiting->second);
                        callbacks_.erase(waiting);
                    }
                    auto slot = answers_.find(id);
                    if (slot != answers_.end()) slot->second = message;
                }
                answered_.notify_all();
                // Run after mutex_ is released, so the callback may use Send or Request. A Call
                // from here or from the event handler would wait out its limit, since this thread
                // is the one that delivers answers.
                if (callback) callback(message);
                continue;
            }
            if (onEvent_) {
                onEvent_(message.value("method", ""), message.value("params", nlohmann::json::object()),
                         message.value("sessionId", ""));
            }
        }
    }
    // End of file or a read error: closed_ releases the waiting Calls and makes later Writes
    // return -1.
    std::lock_guard lock(mutex_);
    closed_ = true;
    answered_.notify_all();
}

// Can be repeated, as the destructor does, because each step checks its field. It joins the
// reader, so it must run on another thread than the callbacks do.
void DevToolsPipe::Stop() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    {
        std::lock_guard lock(writeMutex_);
        if (toBrowser_ >= 0) ::close(toBrowser_);
        toBrowser_ = -1;
    }
    answered_.notify_all();
    if (child_ > 0) {
        // Without its pipe the browser ends; one that does not is ended.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        // waitpid returns 0 while the child runs, so this polls every 20 ms. The reader is still
        // draining the pipe meanwhile, which keeps a browser with last messages to write from
        // blocking on a full pipe.
        while (waitpid(child_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child_, SIGKILL);
                waitpid(child_, &status, 0);
                break;
            }
            usleep(20000);
        }
        child_ = -1;
    }
    // The reader ends once the browser's write end is closed. The read end is closed only after
    // the join, since the thread reads from it until then.
    if (reader_.joinable()) reader_.join();
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
    fromBrowser_ = -1;
}

}  // namespace BrowserRuntime
