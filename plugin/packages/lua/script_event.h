#pragma once
// The script-event payload of network kind 14, both directions: R, resource name, E, event
// name, then the JSON argument array to the end. No terminator, no padding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel::Scripting {

// Payloads the plug-in builds are at most this long; the server may send twice as much.
inline constexpr size_t kScriptEventOutLimit = 8192;
inline constexpr size_t kScriptEventInLimit = 16384;

// Checks the names and the JSON text; false (and `out` empty) when one fails or the payload
// would pass `most` bytes.
bool EncodeScriptEvent(std::string_view resource, std::string_view event, std::string_view json, size_t most,
                       std::vector<uint8_t>& out);

bool DecodeScriptEvent(std::string_view bytes, size_t most, std::string& resource, std::string& event,
                       std::string& json);

}  // namespace Vantorel::Scripting
