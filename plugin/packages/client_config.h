#pragma once
// What a package client is given for one connection.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

struct ClientConfig {
  std::vector<PublicKey> trustedKeys;
  std::filesystem::path cacheDir;
  std::string serverId;  // address, ':' and the decimal port
  double listTimeout = 10.0;
  double chunkTimeout = 15.0;
  std::uint64_t retries = 3;       // time-outs tolerated before giving up
  std::uint64_t keptVersions = 3;  // installed versions kept per package
  // Cache paths are used in their long-path form, so the limit is the system's own.
  std::uint64_t maxCachePathChars = 32000;
};

}  // namespace Vantorel::Packages
