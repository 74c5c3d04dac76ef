#pragma once
// For tests: a loopback HTTP server whose answers a test changes while it runs. Each path has at
// most one handler, set or replaced at any time; a path without one answers 404. Every request's
// target (path and query) is kept in order.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/testing/loopback_http.h"

namespace testing_support {

class ScriptedHttp {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    ScriptedHttp();

    void on(const std::string& path, Handler handler);
    // Answers the path with this body and status, whatever was asked.
    void answer(const std::string& path, std::string body, int status = 200);

    std::string url(std::string_view path) const { return server_.url(path); }
    std::vector<std::string> targets() const;
    std::vector<std::string> targets_of(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::vector<std::pair<std::string, std::string>> requests_;  // path, target
    LoopbackHttp server_;
};

}  // namespace testing_support
