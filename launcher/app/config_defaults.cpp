#include "launcher/app/config_defaults.h"

namespace config {

Config default_config_text() {
    // Parsed once: the text never changes while the program runs, and each read copies it.
    static const Config parsed = [] {
        auto result = util::parse_json(built_in_config_text());
        if (!result) {
            return Config{{"projects", Config::array()}};
        }
        return std::move(result).value();
    }();
    return parsed;
}

}  // namespace config
