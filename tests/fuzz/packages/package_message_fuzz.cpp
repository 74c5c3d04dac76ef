// Any sequence of server package messages: each input is split into messages (a 16-bit length
// before each) and fed to a fresh client, with time moving on between them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "plugin/packages/package_client.h"
#include "plugin/packages/package_wire.h"

namespace {

using namespace Vantorel::Packages;

const std::filesystem::path& CacheFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "package-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ClientConfig config;
  config.trustedKeys = {PublicKey{}};
  config.cacheDir = CacheFolder();
  config.serverId = "fuzz:1";
  std::size_t sent = 0;
  PackageClient client(config, [&](Bytes message) {
    if (message.empty() || message.size() > kRangeRequestBytes) std::abort();
    ++sent;
  }, {});
  double now = 0;
  client.FirstRequest(now);
  ByteView input(data, size);
  while (input.size() >= 2) {
    const std::size_t length = std::min<std::size_t>(input[0] | (input[1] << 8), input.size() - 2);
    const ByteView message = input.subspan(2, length);
    input = input.subspan(2 + length);
    if (!message.empty()) {
      ParsePackageList(message.subspan(1));
      ParsePackageChunk(message.subspan(1));
      ParsePackageRefusal(message.subspan(1));
    }
    client.OnMessage(message, now);
    now += 3.0;
    client.Tick(now);
  }
  client.TakeEvents();
  return 0;
}
