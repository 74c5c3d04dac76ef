// What the session sends besides its records: text lines, script events, package messages and
// voice frames. Text and script events may be sent from any thread.
#include <cstring>

#include "plugin/core/session/network_game_system.h"

namespace Vantorel {

bool NetworkGameSystem::SendCharacterPacket(const Engine::String& text) {
    // The engine's string ends at its first zero byte, as the game's own strings do.
    return SendTextLine(std::string_view(text.c_str(), std::strlen(text.c_str())));
}

bool NetworkGameSystem::SendTextLine(std::string_view line) {
    ISteamNetworkingSockets* open = sockets.load();
    if (!open || !FullyConnected) return false;
    return Wire::SendMessage(open, connection.load(), Wire::WriteCharacterText(line)) == k_EResultOK;
}

bool NetworkGameSystem::SendScriptEvent(std::span<const uint8_t> bytes) {
    ISteamNetworkingSockets* open = sockets.load();
    if (!open || !FullyConnected || bytes.empty()) return false;
    return Wire::SendMessage(open, connection.load(), Wire::WriteScriptEvent(bytes)) == k_EResultOK;
}

void NetworkGameSystem::SendPackageData(std::vector<uint8_t> bytes) {
    ISteamNetworkingSockets* open = sockets.load();
    if (!open || !FullyConnected) return;
    Wire::SendMessage(open, connection.load(), Wire::WritePackageData(bytes));
}

void NetworkGameSystem::SendVoiceFrame(uint8_t flags, uint8_t sequence, const uint8_t* bytes, size_t length) {
    Wire::SendMessage(sockets.load(), connection.load(), Wire::WriteVoiceFrame(flags, sequence, {bytes, length}));
}

}  // namespace Vantorel
