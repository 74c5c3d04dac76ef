/*
 * Serves the given routes on a free loopback port from a thread of its own. The constructor
 * returns once the server reports that it runs, so url() is usable from then on. The destructor
 * raises stopping_ before it stops the server, so handlers waiting in pause_ms() give up early and
 * do not hold up the join.
 */
#include "launcher/testing/loopback_http.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

LoopbackHttp::LoopbackHttp(const Routes& routes) {
    // Loopback must never go through a proxy that the machine's environment names.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    // port_ is still 0 here, so routes may use url() inside their handlers but not while
    // registering.
    routes(server_, *this);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the loopback HTTP server could not bind");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int waited_ms = 0; !server_.is_running(); ++waited_ms) {
        if (waited_ms > 10000) {
            throw std::runtime_error("the loopback HTTP server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackHttp::~LoopbackHttp() {
    stopping_ = true;
    server_.stop();
    thread_.join();
}

std::string LoopbackHttp::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool LoopbackHttp::pause_ms(int ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping_) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping_;
}

}  // namespace testing_support
