#pragma once
// One running copy of the program per user and machine. The first start holds a lock file and
// listens on a Unix socket, both in a folder under the machine root that only the user can enter
// ("run/<identifier>", mode 0700); a later start finds the lock taken, hands its argument list
// and working folder to the first through the socket and ends. Only peers of the same user are
// heard, and a message is at most 64 KiB.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace WebView {

inline constexpr size_t kInstanceMessageLimit = 64 * 1024;
inline constexpr int kHandOverTries = 40;
inline constexpr int kHandOverPauseMs = 25;

class SingleInstance {
public:
    // What a later start sent: its arguments (the program first) and its working folder.
    using Handler = std::function<void(std::vector<std::string> args, std::string working_folder)>;

    enum class Role {
        // This process is the first; `guard` holds the lock and the listening socket. Later starts
        // that arrive before Serve wait for it.
        First,
        // Another process runs: the arguments were handed to it (or it could not be reached within
        // 40 tries 25 ms apart); this process ends.
        Later,
        // The guard could not be set up (its folder or socket is unusable); the process runs on
        // without one.
        Unguarded,
    };

    static Role Claim(const std::string& identifier, const std::vector<std::string>& args,
                      const std::string& working_folder, std::unique_ptr<SingleInstance>* guard, std::string* error);

    // Calls `handler`, on a thread of its own, for each later start from now on.
    void Serve(Handler handler);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The message a later start sends; exposed for tests.
    static std::string Encode(const std::vector<std::string>& args, const std::string& working_folder);
    static bool Decode(const std::string& message, std::vector<std::string>* args, std::string* working_folder);

private:
    SingleInstance(int lock_fd, int listen_fd, std::string socket_path);
    void serve();

    int lock_fd_;
    int listen_fd_;
    int wake_fd_[2] = {-1, -1};
    std::string socket_path_;
    Handler handler_;
    std::thread thread_;
};

}  // namespace WebView
