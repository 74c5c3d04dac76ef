/*
 * Answers GET requests from a table of handlers that a test fills through on() or answer() while
 * the server runs. One catch-all route records the request, looks up its path without the query,
 * and runs the handler found. The server's threads and the test share the table and the record, so
 * mutex_ guards both.
 */
#include "launcher/testing/scripted_http.h"

namespace testing_support {

ScriptedHttp::ScriptedHttp()
    : server_([this](httplib::Server& server, const LoopbackHttp&) {
          server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
              Handler handler;
              {
                  std::lock_guard lock(mutex_);
                  requests_.emplace_back(request.path, request.target);
                  if (auto found = handlers_.find(request.path); found != handlers_.end()) handler = found->second;
              }
              if (!handler) {
                  response.status = 404;
                  return;
              }
              // Runs a copy with the lock released, so a handler may be slow or call on() and
              // targets() itself; a replacement set meanwhile counts from the next request.
              handler(request, response);
          });
      }) {}

void ScriptedHttp::on(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

void ScriptedHttp::answer(const std::string& path, std::string body, int status) {
    on(path, [body = std::move(body), status](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    });
}

std::vector<std::string> ScriptedHttp::targets() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> all;
    for (const auto& [path, target] : requests_) all.push_back(target);
    return all;
}

std::vector<std::string> ScriptedHttp::targets_of(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> matching;
    for (const auto& [requested, target] : requests_) {
        if (requested == path) matching.push_back(target);
    }
    return matching;
}

}  // namespace testing_support
