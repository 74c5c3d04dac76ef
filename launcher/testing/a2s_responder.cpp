/*
 * Receives datagrams on one UDP socket in its own thread, records them, passes each to the script
 * and sends back what the script returns. The constructor starts the thread and the destructor
 * stops it. mutex_ guards the request list and the stop flag, which both threads use.
 */
#include "launcher/testing/a2s_responder.h"

namespace testing_support {

// thread_ is declared last, so the sockets, mutex and flag exist before serve() runs.
A2sResponder::A2sResponder(Script script) : script_(std::move(script)), thread_([this] { serve(); }) {}

A2sResponder::~A2sResponder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
}

std::vector<std::string> A2sResponder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void A2sResponder::serve() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        // An empty result leads back to the stopping_ check, so the destructor's join() can finish
        // without traffic.
        std::optional<Win::Testing::UdpTestPeer::Datagram> request = socket_.Receive(20);
        if (!request) continue;
        int index;
        {
            std::lock_guard lock(mutex_);
            // Taken before the push, so the first request gets 0. The script runs unlocked and may
            // call requests().
            index = static_cast<int>(requests_.size());
            requests_.push_back(request->bytes);
        }
        for (const Answer& answer : script_(index, request->bytes)) {
            (answer.from_other_port ? other_socket_ : socket_).SendTo(request->fromPort, answer.bytes);
        }
    }
}

std::string A2sResponder::challenge_reply(std::string_view challenge) {
    // The literal is split because "\xFFA" would read A as a further hex digit.
    return std::string("\xFF\xFF\xFF\xFF" "A") + std::string(challenge);
}

std::string A2sResponder::info_reply(std::string_view name, std::string_view map, std::string_view folder,
                                     std::string_view game, std::uint8_t players, std::uint8_t max_players) {
    std::string reply("\xFF\xFF\xFF\xFF" "I" "\x11");
    for (std::string_view text : {name, map, folder, game}) {
        reply += text;
        reply += '\0';
    }
    // The explicit length keeps both NULs; a plain C string would end at the first.
    reply += std::string("\0\0", 2);
    reply += static_cast<char>(players);
    reply += static_cast<char>(max_players);
    return reply;
}

}  // namespace testing_support
