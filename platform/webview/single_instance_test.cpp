/*
 * Runs first and later starts inside one process, against a temporary machine root. Heard collects
 * what the serving thread delivers and lets the test thread wait for it, while send_raw plays a
 * peer that skips Encode's format. The tests cover the hand-over, the repair of a folder left
 * open, the refusal of bad messages and names that cannot be used.
 */
#include "platform/webview/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/win/temporary_machine.h"

namespace {

namespace fs = std::filesystem;
using WebView::SingleInstance;

// What the first start heard from later ones.
struct Heard {
    // Guards both lists, which the serving thread fills while the test thread waits in count.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<std::string>> args;
    std::vector<std::string> folders;

    SingleInstance::Handler handler() {
        return [this](std::vector<std::string> later, std::string folder) {
            std::lock_guard lock(mutex);
            args.push_back(std::move(later));
            folders.push_back(std::move(folder));
            changed.notify_all();
        };
    }
    // The number heard once it reached `at_least`, or after 10 s.
    size_t count(size_t at_least = 1) {
        std::unique_lock lock(mutex);
        // The predicate is tested before waiting, so a message that came before this call is not
        // missed.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return args.size() >= at_least; });
        return args.size();
    }
};

void send_raw(const fs::path& socket_path, const std::string& bytes) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    // A fatal assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t now = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // The server may close the connection before an oversized message is fully sent, so a
        // failed send just ends the loop.
        if (now <= 0) {
            break;
        }
        sent += size_t(now);
    }
    ::shutdown(fd, SHUT_WR);
    char ack = 0;
    (void)::recv(fd, &ack, 1, 0);
    ::close(fd);
}

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheFirst) {
    Win::TemporaryMachine machine;
    std::unique_ptr<SingleInstance> first;
    std::string error;
    ASSERT_EQ(SingleInstance::Claim("invalid.vantorel.test", {"launcher", "--app"}, "C:\\", &first, &error),
              SingleInstance::Role::First)
        << error;
    Heard heard;
    first->Serve(heard.handler());

    std::unique_ptr<SingleInstance> second;
    // flock ties a lock to each separate open of the file, so a second Claim conflicts with the
    // first even in the same process.
    EXPECT_EQ(SingleInstance::Claim("invalid.vantorel.test", {"launcher", "--autolaunch", "b"}, "D:\\Games", &second,
                                    &error),
              SingleInstance::Role::Later);
    EXPECT_EQ(second, nullptr);
    // The answer byte is sent before the handler runs, so Claim may return before anything is
    // recorded; count waits for it.
    ASSERT_EQ(heard.count(), 1u);
    EXPECT_EQ(heard.args[0], (std::vector<std::string>{"launcher", "--autolaunch", "b"}));
    EXPECT_EQ(heard.folders[0], "D:\\Games");

    struct stat folder {};
    ASSERT_EQ(::stat((machine.Root() / "run" / "invalid.vantorel.test").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST(SingleInstance, AnOpenFolderIsClosedAndAStaleSocketReplaced) {
    Win::TemporaryMachine machine;
    fs::path folder = machine.Root() / "run" / "invalid.vantorel.test";
    // Made in advance so that Claim finds the folder already there and has to tighten its mode,
    // not create it.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    { std::ofstream(folder / "socket") << "left by a start that crashed"; }
    std::unique_ptr<SingleInstance> first;
    std::string error;
    ASSERT_EQ(SingleInstance::Claim("invalid.vantorel.test", {}, "", &first, &error), SingleInstance::Role::First)
        << error;
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat((folder / "socket").c_str(), &status), 0);
    // The leftover was a regular file, on which bind would fail; a socket here shows that it was
    // deleted first.
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
}

TEST(SingleInstance, MessagesOverTheLimitOrMalformedAreDropped) {
    Win::TemporaryMachine machine;
    std::unique_ptr<SingleInstance> first;
    std::string error;
    ASSERT_EQ(SingleInstance::Claim("invalid.vantorel.test", {}, "", &first, &error), SingleInstance::Role::First);
    Heard heard;
    first->Serve(heard.handler());
    fs::path socket_path = machine.Root() / "run" / "invalid.vantorel.test" / "socket";

    // The argument alone fills the limit; with the folder's 3 bytes and two NULs the message has
    // 65541 bytes, 5 too many.
    send_raw(socket_path, SingleInstance::Encode({std::string(WebView::kInstanceMessageLimit, 'x')}, "C:\\"));
    // Arrives whole but lacks the closing NUL, so Decode refuses it.
    send_raw(socket_path, "no terminator");
    send_raw(socket_path, "");
    // A valid message sent last serves as the marker: connections are handled in order, so when it
    // is the only one heard, the three before it were dropped. Its empty argument must survive as
    // well.
    send_raw(socket_path, SingleInstance::Encode({"launcher", ""}, "C:\\"));
    ASSERT_EQ(heard.count(), 1u);
    EXPECT_EQ(heard.args[0], (std::vector<std::string>{"launcher", ""}));
}

TEST(SingleInstance, AnUnusableNameLeavesTheProgramUnguarded) {
    Win::TemporaryMachine machine;
    std::unique_ptr<SingleInstance> guard;
    std::string error;
    // 200 characters are allowed for a folder name but not within a socket address, so the folder
    // and the lock succeed and listen_at fails.
    EXPECT_EQ(SingleInstance::Claim(std::string(200, 'a'), {}, "", &guard, &error), SingleInstance::Role::Unguarded);
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    // Refused for its slash before any folder is made.
    EXPECT_EQ(SingleInstance::Claim("a/b", {}, "", &guard, &error), SingleInstance::Role::Unguarded);
    EXPECT_EQ(guard, nullptr);
}

}  // namespace
