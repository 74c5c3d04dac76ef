#pragma once
// Back-end helper: the received messages of one connection, oldest first, until the application
// takes them or the connection goes.
#include <deque>

#include "platform/net/networking_sockets.h"

namespace Vantorel::Net {

using MessageInbox = std::deque<SteamNetworkingMessage_t*>;

// Moves up to `maxMessages` of the oldest messages to `outMessages`; how many it moved.
inline int TakeMessages(MessageInbox& inbox, SteamNetworkingMessage_t** outMessages, int maxMessages) {
    int count = 0;
    while (count < maxMessages && !inbox.empty()) {
        outMessages[count++] = inbox.front();
        inbox.pop_front();
    }
    return count;
}

inline void ReleaseMessages(MessageInbox& inbox) {
    for (SteamNetworkingMessage_t* message : inbox) message->Release();
    inbox.clear();
}

}  // namespace Vantorel::Net
