#pragma once
// Reading a project's nested keys ("game" -> "exeName") the way every Play road module does.
#include <initializer_list>
#include <string>
#include <string_view>

#include "launcher/app/json_values.h"

namespace game {

// The value under the keys, nullptr when a step is missing or no object.
inline const util::Json* project_value(const util::Json& project, std::initializer_list<std::string_view> keys) {
    const util::Json* step = &project;
    for (std::string_view key : keys) {
        step = util::json_find(*step, key);
        if (step == nullptr) {
            return nullptr;
        }
    }
    return step;
}

inline bool project_truthy(const util::Json& project, std::initializer_list<std::string_view> keys) {
    const util::Json* value = project_value(project, keys);
    return value != nullptr && util::json_truthy(*value);
}

// The value as text; "" when it is missing or null.
inline std::string project_text(const util::Json& project, std::initializer_list<std::string_view> keys) {
    const util::Json* value = project_value(project, keys);
    return value == nullptr || value->is_null() ? std::string() : util::json_to_text(*value);
}

}  // namespace game
