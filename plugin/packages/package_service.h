#pragma once
// The package service: the process-wide front of the package side. The plug-in core configures
// it before each connection attempt, starts it when the login is accepted, stops it when the
// connection ends, hands it every package message from the server and pumps it once a frame.
// All on the game thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/log_level.h"

namespace Vantorel::Packages {

class PackageService {
public:
    // The one service of the process, created on first use.
    static PackageService& Instance();

    // Keeps the cache folder, the log function and the trusted keys for the next start.
    void Configure(std::filesystem::path cacheDir, LogFunction log, std::vector<PublicKey> trustedKeys);
    // Makes built-in content available under the name.
    void RegisterBuiltIn(std::string name, std::filesystem::path folder, uint32_t version);
    // Server id: the address, a colon and the decimal port.
    void Start(const std::string& serverId);
    void Stop();
    // Hands every queued outgoing package message to `send`, then delivers the queued events.
    void Pump(const std::function<void(Bytes)>& send);
    // One package message's payload from the server.
    void Receive(ByteView payload);
};

}  // namespace Vantorel::Packages
