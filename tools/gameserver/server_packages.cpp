// The game server's packages: read from the package folder, answered to logged-in clients, and
// announced as changed after the folder is read again.
#include <cstdio>

#include "tools/gameserver/codec.h"
#include "tools/gameserver/package_folders.h"
#include "tools/gameserver/server.h"

namespace GameServer {

// Replaces the whole shelf with what the folder holds now, so a package whose folder has gone is
// no longer served. Name and version are printed before the move takes the package.
void Server::LoadPackages() {
    std::vector<std::string> skipped;
    std::vector<ServedPackage> found = LoadPackageFolders(settings_.packagesDir, skipped);
    packages_.Clear();
    for (ServedPackage& package : found) {
        std::printf("gameserver serves package %s version %u\n", package.listing.name.c_str(), package.listing.version);
        packages_.Serve(std::move(package));
    }
    for (const std::string& folder : skipped) std::printf("gameserver skips the package folder %s\n", folder.c_str());
    std::printf("gameserver serves %zu packages from %s\n", packages_.Count(), settings_.packagesDir.c_str());
    std::fflush(stdout);
}

// Runs between passes over the clients. The notice goes out after the new shelf is in place, even
// if nothing in the folder differs.
void Server::ReloadPackages() {
    if (settings_.packagesDir.empty()) return;
    LoadPackages();
    for (auto& [connection, client] : clients_) {
        if (client.loginAt && !client.closing) Send(client, Frame(0, kPackageData, EncodeChanged()), true);
    }
}

// Ignores messages too short for the four leading bytes or of another kind. A message of exactly
// four bytes passes with an empty body, and one request may bring several answers.
void Server::AnswerPackageMessage(const Client& client, std::span<const uint8_t> message) {
    if (settings_.packagesDir.empty() || message.size() < 4) return;
    const uint16_t kind = static_cast<uint16_t>(message[1] | message[2] << 8);
    if (message[0] != 0 || kind != kPackageData) return;
    for (const Bytes& answer : packages_.Answer(message.subspan(4))) Send(client, Frame(0, kPackageData, answer), true);
}

}  // namespace GameServer
