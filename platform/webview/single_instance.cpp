/*
 * Decides by an exclusive file lock whether this process is the first, and passes a later start's
 * arguments over a local socket. Claim checks the folder and then tries the lock: the holder binds
 * the socket and gets a guard, while a loser encodes its arguments and retries hand_over until a
 * listener is reached. Serve starts a thread that polls the socket and a wake pipe, and the
 * destructor writes to that pipe to end it. Only the lock's holder may replace the socket path,
 * because listening begins by deleting what is there.
 */
#include "platform/webview/single_instance.h"

#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/win/paths.h"

namespace WebView {
namespace {

constexpr int kAnswerLimitSeconds = 10;

// Reads errno, so call it right after the failing call, before another one can change it.
std::string system_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The folder must be ours and closed to everyone else before a socket in it can be trusted.
bool private_folder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    // Only the parents come from create_directories; the last folder is made here so that it has
    // mode 0700 from the start. One that already exists is accepted for now and checked below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = system_text("the instance folder cannot be made");
        return false;
    }
    struct stat status {};
    // lstat does not follow a symbolic link, so a link placed under this name fails the directory
    // test instead of leading elsewhere.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        *error = "the instance folder " + folder.string() + " is not the user's own";
        return false;
    }
    // Any group or other bit counts: 0755 & 0077 is 0055, so the folder is set back to 0700.
    if ((status.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        *error = system_text("the instance folder cannot be closed to others");
        return false;
    }
    return true;
}

bool socket_address(const std::string& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    // The path needs room for its closing NUL, so a length equal to the array's size is already
    // too long.
    if (path.size() >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; otherwise SIGPIPE would end the process by default.
        ssize_t written = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += size_t(written);
    }
    return true;
}

// The whole message up to the peer's end; false when it passes the limit.
bool read_message(int fd, std::string* message) {
    char buffer[8192];
    while (true) {
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        // Zero bytes means that the peer shut down its sending side, which is the only mark of a
        // message's end.
        if (got == 0) {
            return true;
        }
        // Checked before appending, so the message never grows past the limit; exactly 65536 bytes
        // still pass.
        if (message->size() + size_t(got) > kInstanceMessageLimit) {
            return false;
        }
        message->append(buffer, size_t(got));
    }
}

bool same_user(int fd) {
    // The kernel supplies these credentials for the connected socket, so the peer's message has no
    // say in them.
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// False when no first start listens yet (worth another try); true once one was reached, whether
// or not it answered.
bool hand_over(const std::string& path, const std::string& message) {
    sockaddr_un address{};
    if (!socket_address(path, &address)) {
        // True ends the caller's retries: a path that is too long will not get shorter.
        return true;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    // A first start that took the lock but hangs must not hold this one for ever.
    timeval limit{kAnswerLimitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Shutting down the sending side lets read_message finish while this side can still receive.
    // The wait ends with the answer byte, the peer's close or the time limit, and the result makes
    // no difference.
    if (write_all(fd, message) && ::shutdown(fd, SHUT_WR) == 0) {
        char ack = 0;
        (void)::recv(fd, &ack, 1, 0);
    }
    ::close(fd);
    return true;
}

int listen_at(const std::string& path, std::string* error) {
    sockaddr_un address{};
    if (!socket_address(path, &address)) {
        *error = "the instance socket's path is too long: " + path;
        return -1;
    }
    ::unlink(path.c_str());  // left by a first start that ended without cleaning up
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Once listen succeeds, the kernel queues connections, so a later start can connect and send
    // before Serve runs.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        *error = system_text("the instance socket cannot listen");
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

}  // namespace

SingleInstance::Role SingleInstance::Claim(const std::string& identifier, const std::vector<std::string>& args,
                                           const std::string& working_folder, std::unique_ptr<SingleInstance>* guard,
                                           std::string* error) {
    std::filesystem::path folder = Win::MachineRoot() / "run" / identifier;
    // The name is checked before private_folder touches the disk; a slash would turn one folder
    // name into several levels.
    if (identifier.empty() || identifier.find('/') != std::string::npos || !private_folder(folder, error)) {
        return Role::Unguarded;
    }
    std::string socket_path = (folder / "socket").string();
    // With O_CLOEXEC a program started from here does not inherit the descriptor, which would keep
    // the lock held after this process ends.
    int lock_fd = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) {
        *error = system_text("the instance lock cannot be opened");
        return Role::Unguarded;
    }
    // The lock counts, not the file: the kernel drops it when its holder dies, so a lock file left
    // behind blocks nobody. LOCK_NB makes a taken lock fail at once instead of waiting.
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_fd);
        std::string message = Encode(args, working_folder);
        // The first start may still be on its way to listening.
        for (int attempt = 0; attempt < kHandOverTries; ++attempt) {
            if (hand_over(socket_path, message)) {
                break;
            }
            ::usleep(kHandOverPauseMs * 1000);
        }
        return Role::Later;
    }
    // Runs only with the lock held, so the socket file that listen_at deletes cannot belong to a
    // live first start.
    int listen_fd = listen_at(socket_path, error);
    if (listen_fd < 0) {
        ::close(lock_fd);
        return Role::Unguarded;
    }
    // From here the guard owns both descriptors and closes them; the failure paths above close
    // them by hand.
    guard->reset(new SingleInstance(lock_fd, listen_fd, socket_path));
    return Role::First;
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd, std::string socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {
    if (::pipe2(wake_fd_, O_CLOEXEC) != 0) {
        wake_fd_[0] = wake_fd_[1] = -1;
    }
}

void SingleInstance::Serve(Handler handler) {
    // A second call is ignored and the first handler stays.
    if (thread_.joinable()) {
        return;
    }
    // Stored before the thread starts, so the thread can read it without a lock.
    handler_ = std::move(handler);
    thread_ = std::thread([this] { serve(); });
}

SingleInstance::~SingleInstance() {
    // The order matters: wake and join the thread before closing the descriptors it polls, and
    // release the lock last. If the lock went first, a new first start could bind its socket and
    // have it deleted by the unlink here.
    if (wake_fd_[1] >= 0) {
        char stop = 1;
        (void)::write(wake_fd_[1], &stop, 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    ::unlink(socket_path_.c_str());
    ::close(listen_fd_);
    for (int fd : wake_fd_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ::close(lock_fd_);
}

void SingleInstance::serve() {
    while (true) {
        pollfd waits[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_[0], POLLIN, 0}};
        // Without a pipe only the listener is polled, and the second entry's revents keeps its
        // initial 0.
        if (::poll(waits, wake_fd_[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before accepting, so a stop request wins over connections still in the queue.
        if (waits[1].revents != 0) {
            return;
        }
        int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            continue;
        }
        std::string message;
        std::vector<std::string> args;
        std::string working_folder;
        if (same_user(peer) && read_message(peer, &message) && Decode(message, &args, &working_folder)) {
            // Answered before the handler runs, so the later start need not wait for the handler.
            // A refused message gets no byte, only the close.
            char ack = 1;
            (void)::send(peer, &ack, 1, MSG_NOSIGNAL);
            handler_(std::move(args), std::move(working_folder));
        }
        ::close(peer);
    }
}

// The working folder, then each argument, each text ended by a NUL byte.
std::string SingleInstance::Encode(const std::vector<std::string>& args, const std::string& working_folder) {
    // Folder "D:\Games" with the argument "a" becomes "D:\Games", NUL, "a", NUL.
    std::string message = working_folder;
    message.push_back('\0');
    for (const std::string& arg : args) {
        message += arg;
        message.push_back('\0');
    }
    return message;
}

bool SingleInstance::Decode(const std::string& message, std::vector<std::string>* args, std::string* working_folder) {
    // The closing NUL guarantees that each find below succeeds and that there is at least one
    // text, the folder.
    if (message.empty() || message.back() != '\0') {
        return false;
    }
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\0', start);
        // Empty texts are kept: a lone NUL decodes to an empty folder and no arguments.
        texts.emplace_back(message, start, end - start);
        start = end + 1;
    }
    *working_folder = texts.front();
    args->assign(texts.begin() + 1, texts.end());
    return true;
}

}  // namespace WebView
