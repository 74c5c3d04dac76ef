#pragma once
// For tests: a game server's query port on 127.0.0.1 that answers A2S_INFO requests as a test
// scripts it, on a thread of its own. Each request received is kept; the script gives, for the
// n-th request (from 0), the datagrams to send back, each from the query port or from another
// port of the host.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/test_peers.h"

namespace testing_support {

class A2sResponder {
public:
    struct Answer {
        std::string bytes;
        bool from_other_port = false;
    };
    using Script = std::function<std::vector<Answer>(int index, const std::string& request)>;

    explicit A2sResponder(Script script);
    ~A2sResponder();
    A2sResponder(const A2sResponder&) = delete;
    A2sResponder& operator=(const A2sResponder&) = delete;

    std::uint16_t port() const { return socket_.Port(); }
    std::vector<std::string> requests() const;

    // FF FF FF FF "A" and the four challenge bytes.
    static std::string challenge_reply(std::string_view challenge);
    // FF FF FF FF "I", protocol 17, the four texts with their NULs, application id 0, the counts.
    static std::string info_reply(std::string_view name, std::string_view map, std::string_view folder,
                                  std::string_view game, std::uint8_t players, std::uint8_t max_players);

private:
    void serve();

    Script script_;
    Win::Testing::UdpTestPeer socket_;
    Win::Testing::UdpTestPeer other_socket_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace testing_support
