#pragma once
// What happened to a server package, as the service delivers it to its subscribers.
#include <cstdint>
#include <string>

namespace Vantorel::Packages {

enum class PackageEventKind : std::uint8_t {
  Ready = 0,        // message: "download" or "cache", where the ready copy came from
  Rejected = 1,     // message: the reason; version: the listed one
  NoLongerServed = 2,  // version: the last ready version or 0
  ListFailure = 3,  // no name; message: "malformed list" or "no answer"
};

struct PackageEvent {
  PackageEventKind kind = PackageEventKind::Ready;
  std::string name;
  std::uint32_t version = 0;
  std::string message;

  bool operator==(const PackageEvent&) const = default;
};

}  // namespace Vantorel::Packages
