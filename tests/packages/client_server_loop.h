#pragma once
// A package client and the fake server joined without a network, on a clock the test drives:
// messages go both ways until none is in flight, and time moves only when the test says so.
#include <stop_token>
#include <string>
#include <vector>

#include "plugin/packages/package_client.h"
#include "tests/packages/fake_package_server.h"

namespace Vantorel::Packages::Testing {

class ClientServerLoop {
 public:
  ClientServerLoop(FakePackageServer& server, ClientConfig config, std::stop_token cancel = {});

  // The first list request, then delivery.
  void Start();
  // Passes messages both ways until none is in flight, then ticks the client.
  void Deliver();
  // Moves the clock in steps of 0.2 s, delivering and ticking at each step.
  void Advance(double seconds);
  // A server message straight to the client, then delivery.
  void Push(ByteView serverMessage);

  PackageClient& Client() { return client_; }
  const std::vector<PackageEvent>& Events() const { return events_; }
  // Every log line as "info: text" or "warning: text".
  const std::vector<std::string>& Logs() const { return logs_; }
  double Now() const { return now_; }

 private:
  FakePackageServer& server_;
  std::vector<Bytes> outbox_;
  std::vector<PackageEvent> events_;
  std::vector<std::string> logs_;
  double now_ = 100.0;
  PackageClient client_;
};

}  // namespace Vantorel::Packages::Testing
