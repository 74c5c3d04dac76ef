/*
 * Packs a script event into bytes and unpacks it again, with the same name and text checks in both
 * directions.
 */
#include "plugin/packages/lua/script_event.h"

#include "plugin/packages/lua/clean_utf8.h"
#include "plugin/packages/lua/script_names.h"

namespace Vantorel::Scripting {

bool EncodeScriptEvent(std::string_view resource, std::string_view event, std::string_view json, size_t most,
                       std::vector<uint8_t>& out) {
    out.clear();
    if (!IsResourceName(resource) || !IsEventName(event) || !IsCleanUtf8(json)) return false;
    if (resource.size() + event.size() + json.size() + 2 > most) return false;
    out.reserve(resource.size() + event.size() + json.size() + 2);
    out.push_back(static_cast<uint8_t>(resource.size()));
    out.insert(out.end(), resource.begin(), resource.end());
    out.push_back(static_cast<uint8_t>(event.size()));
    out.insert(out.end(), event.begin(), event.end());
    out.insert(out.end(), json.begin(), json.end());
    return true;
}

bool DecodeScriptEvent(std::string_view bytes, size_t most, std::string& resource, std::string& event,
                       std::string& json) {
    // Four bytes are the least possible: two length bytes and one character for each name.
    if (bytes.size() < 4 || bytes.size() > most) return false;
    const size_t r = static_cast<uint8_t>(bytes[0]);
    // The event's length byte sits at index r + 1, so it may be read only when r + 2 bytes exist.
    // With "\x04shop\x03" "buy[1]", r is 4, e is read at index 5, the event starts at 6 and the
    // JSON at 9.
    if (r == 0 || bytes.size() < r + 2) return false;
    const size_t e = static_cast<uint8_t>(bytes[r + 1]);
    if (e == 0 || bytes.size() < r + 2 + e) return false;
    const std::string_view resourceName = bytes.substr(1, r);
    const std::string_view eventName = bytes.substr(r + 2, e);
    const std::string_view text = bytes.substr(r + 2 + e);
    if (!IsResourceName(resourceName) || !IsEventName(eventName) || !IsCleanUtf8(text)) return false;
    // The outputs are written only after every check, so a refused payload leaves them as they
    // were.
    resource = resourceName;
    event = eventName;
    json = text;
    return true;
}

}  // namespace Vantorel::Scripting
