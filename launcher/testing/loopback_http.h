#pragma once
// A real HTTP server on 127.0.0.1 with an ephemeral port, for tests of the launcher's HTTP
// callers. Routes are registered before it starts; slow handlers poll stopping() so that the
// server can end promptly.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace testing_support {

class LoopbackHttp {
public:
    using Routes = std::function<void(httplib::Server&, const LoopbackHttp&)>;

    explicit LoopbackHttp(const Routes& routes);
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    std::string url(std::string_view path) const;
    int port() const { return port_; }
    bool stopping() const { return stopping_; }

    // Waits in small steps; false once the server is stopping.
    bool pause_ms(int ms) const;

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

}  // namespace testing_support
