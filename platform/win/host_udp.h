#pragma once
// Internal to the Windows layer: the host's datagram socket calls behind udp_sockets.h. They sit
// in a file of their own because the host's socket headers define the Winsock names
// (AF_INET, SOL_SOCKET, ...) as macros with other values. Each call returns its result, or the
// negated host errno.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Win::HostUdp {

enum class Resolved { Found, NoHost, NoAddress };

// An IPv4 literal as it stands, else the system resolver's first IPv4 address.
Resolved ResolveV4(const std::string& host, std::array<uint8_t, 4>* ip);

long Open();
long Bind(int descriptor, const std::array<uint8_t, 4>& ip, uint16_t port);
long Connect(int descriptor, const std::array<uint8_t, 4>& ip, uint16_t port);
long Send(int descriptor, const void* buffer, size_t length);
// One datagram; `truncated` tells that it was longer than the buffer.
long Receive(int descriptor, void* buffer, size_t length, bool* truncated);
long SetReceiveTimeout(int descriptor, uint32_t milliseconds);
long Close(int descriptor);

}  // namespace Win::HostUdp
