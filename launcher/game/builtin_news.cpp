/*
 * Answers a configured news file name with the items of the built-in JSON; an unknown name and
 * unparsable text both end as an empty array, so callers need no error path.
 */
#include "launcher/game/builtin_news.h"

#include <algorithm>
#include <string>

#include "launcher/app/json_values.h"

namespace status {

util::Json builtin_news_items(std::string_view news_file) {
    std::string name(news_file);
    std::replace(name.begin(), name.end(), '\\', '/');
    // "news\cyber.json" is "news/cyber.json" by now and leaves "cyber.json"; the prefix is cut
    // once, in lower case only.
    if (name.starts_with("news/")) name.erase(0, 5);
    if (name != kBuiltinNewsName) return util::Json::array();
    util::Result<util::Json> parsed = util::parse_json(builtin_news_text());
    if (!parsed) return util::Json::array();
    const util::Json* items = util::json_find(parsed.value(), "items");
    return items != nullptr && util::json_truthy(*items) ? *items : util::Json::array();
}

}  // namespace status
