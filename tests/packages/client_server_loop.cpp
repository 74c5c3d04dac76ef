/*
 * Joins the client's send callback to the server through an outbox: queued requests go to the
 * server, and its answers go straight back into the client. Start, Push and Advance each end in
 * Deliver, which repeats until a tick sends nothing new and then collects the client's events.
 */
#include "tests/packages/client_server_loop.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Packages::Testing {

// client_ is declared last, so the outbox and the log that its callbacks write to exist before it
// and outlive it.
ClientServerLoop::ClientServerLoop(FakePackageServer& server, ClientConfig config,
                                   std::stop_token cancel)
    : server_(server),
      client_(
          std::move(config), [this](Bytes message) { outbox_.push_back(std::move(message)); },
          [this](LogLevel level, std::string_view text) {
            logs_.push_back((level == LogLevel::Info ? "info: " : "warning: ") + std::string(text));
          },
          std::move(cancel)) {}

void ClientServerLoop::Start() {
  client_.FirstRequest(now_);
  Deliver();
}

void ClientServerLoop::Deliver() {
  do {
    while (!outbox_.empty()) {
      // The batch is swapped out first because OnMessage may append to outbox_ during the loop,
      // which would invalidate the iterators.
      std::vector<Bytes> requests = std::exchange(outbox_, {});
      for (const Bytes& request : requests) {
        for (const Bytes& answer : server_.Handle(request)) client_.OnMessage(answer, now_);
      }
    }
    client_.Tick(now_);
  } while (!outbox_.empty());
  for (PackageEvent& event : client_.TakeEvents()) events_.push_back(std::move(event));
}

void ClientServerLoop::Advance(double seconds) {
  const double end = now_ + seconds;
  while (now_ < end) {
    // The min stops the last step at the end: Advance(0.5) from 100 delivers at 100.2, 100.4 and
    // 100.5.
    now_ = std::min(end, now_ + 0.2);
    Deliver();
  }
}

void ClientServerLoop::Push(ByteView serverMessage) {
  client_.OnMessage(serverMessage, now_);
  Deliver();
}

}  // namespace Vantorel::Packages::Testing
