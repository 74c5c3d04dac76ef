/*
 * Turns text into a JSON value or a Failure, catching what the parser or the depth callback throws
 * and keeping its message.
 */
#include "launcher/app/json.h"

namespace util {

Result<Json> parse_json(std::string_view text) {
    // The parser would silently skip a leading mark, so it is refused before parsing starts.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return Failure{"a byte-order mark precedes the JSON value"};
    }
    auto limit_depth = [](int depth, Json::parse_event_t event, Json&) {
        bool opens = event == Json::parse_event_t::object_start ||
                     event == Json::parse_event_t::array_start;
        // The depth at an opening bracket counts the containers already open: the 128th level
        // arrives as 127 and passes, the 129th arrives as 128 and throws.
        if (opens && depth >= kMaxJsonDepth) {
            throw std::runtime_error("JSON nesting is deeper than " +
                                     std::to_string(kMaxJsonDepth));
        }
        return true;
    };
    try {
        return Json::parse(text, limit_depth);
    } catch (const std::exception& error) {
        return Failure{error.what()};
    }
}

}  // namespace util
