/*
 * The server and the cache folder last for the whole test while Connect replaces the client, so a
 * second Connect meets what the first left on disk. A test publishes with Serve, connects, and
 * then compares the events with those built by the functions below or looks into the cache
 * folders.
 */
#pragma once
// A fake server, a cache folder and clients joined to them, for the package client's tests.
#include <gtest/gtest.h>

#include <memory>

#include "plugin/packages/ascii.h"
#include "tests/packages/client_server_loop.h"
#include "tests/packages/file_hook_fixture.h"
#include "tests/packages/test_package.h"

namespace Vantorel::Packages::Testing {

inline constexpr std::string_view kServerId = "127.0.0.1:7777";

// These builders fill the whole event, so a test can compare complete events; the last field holds
// the source, the reason or the message, depending on the kind.
inline PackageEvent Ready(std::string name, std::uint32_t version, std::string source) {
  return {PackageEventKind::Ready, std::move(name), version, std::move(source)};
}
inline PackageEvent Rejected(std::string name, std::uint32_t version, std::string reason) {
  return {PackageEventKind::Rejected, std::move(name), version, std::move(reason)};
}
inline PackageEvent NoLongerServed(std::string name, std::uint32_t version) {
  return {PackageEventKind::NoLongerServed, std::move(name), version, ""};
}
inline PackageEvent ListFailure(std::string message) {
  return {PackageEventKind::ListFailure, "", 0, std::move(message)};
}

class PackageClientTest : public FileHookFixture {
 protected:
  // Returns a fresh value, so a test can change one setting and pass the result to the second
  // Connect.
  ClientConfig Config() const {
    ClientConfig config;
    config.trustedKeys = {TestKey().Public()};
    config.cacheDir = cache_.Path();
    config.serverId = std::string(kServerId);
    return config;
  }

  // A started client; a new one stands for a new connection (or a new run of the game).
  ClientServerLoop& Connect(std::stop_token cancel = {}) {
    // The new loop is built before the old one is destroyed. A reference returned by an earlier
    // Connect is invalid from here on.
    loop_ = std::make_unique<ClientServerLoop>(server_, Config(), std::move(cancel));
    loop_->Start();
    return *loop_;
  }
  ClientServerLoop& Connect(const ClientConfig& config) {
    loop_ = std::make_unique<ClientServerLoop>(server_, config);
    loop_->Start();
    return *loop_;
  }

  ServedPackage Serve(const PackageContent& content) {
    ServedPackage package = BuildPackage(content, TestKey());
    // The server gets a copy: changing the returned package does not alter what is served;
    // server_.Package(name) does.
    server_.Serve(package);
    return package;
  }

  const PackageState& State(const std::string& name) {
    // Needs an earlier Connect, because loop_ is null until then.
    return loop_->Client().Packages().at(name);
  }

  std::filesystem::path StoreFolder(const ServedPackage& package) const {
    // The hash comes from the list entry, so a test that makes the entry's hash lie gets the
    // folder for the false hash.
    return PackageCache(cache_.Path())
        .StoreFolder(package.listing.name, PackageClient::ShortHash(package.listing.manifestHash));
  }
  std::filesystem::path PartialFolder(const ServedPackage& package) const {
    return PackageCache(cache_.Path())
        .PartialPath(package.listing.name, PackageClient::ShortHash(package.listing.manifestHash));
  }

  // Members are destroyed in reverse order: the loop goes first, while the cache folder and the
  // server it refers to still exist.
  FakePackageServer server_;
  TempFolder cache_;
  std::unique_ptr<ClientServerLoop> loop_;
};

}  // namespace Vantorel::Packages::Testing
