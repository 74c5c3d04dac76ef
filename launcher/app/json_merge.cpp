#include "launcher/app/json_merge.h"

#include <string>

#include "launcher/app/utf8.h"

namespace util {
namespace {

// One entry per UTF-16 code unit: a code point above the basic plane takes two units, and each
// of its halves alone is a lone surrogate, which reads as U+FFFD.
Json object_from_string(const std::string& text) {
    Json object = Json::object();
    std::size_t pos = 0;
    std::size_t index = 0;
    while (pos < text.size()) {
        char32_t code_point = next_code_point(text, pos);
        int units = code_point >= 0x10000 ? 2 : 1;
        for (int i = 0; i < units; ++i) {
            std::string unit;
            append_utf8(unit, units == 2 ? kReplacementCharacter : code_point);
            object[std::to_string(index++)] = std::move(unit);
        }
    }
    return object;
}

Json object_from_base(const Json* base) {
    if (base == nullptr) {
        return Json::object();
    }
    if (base->is_object()) {
        return *base;
    }
    Json object = Json::object();
    if (base->is_array()) {
        for (std::size_t i = 0; i < base->size(); ++i) {
            object[std::to_string(i)] = (*base)[i];
        }
        return object;
    }
    if (base->is_string()) {
        return object_from_string(base->get_ref<const std::string&>());
    }
    return object;
}

}  // namespace

Json json_merge(const Json* base, const Json& overlay) {
    if (!overlay.is_object()) {
        return overlay;
    }
    Json merged = object_from_base(base);
    for (const auto& [key, value] : overlay.items()) {
        auto current = merged.find(key);
        const Json* current_value = current == merged.end() ? nullptr : &*current;
        merged[key] = json_merge(current_value, value);
    }
    return merged;
}

}  // namespace util
