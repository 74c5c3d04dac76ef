/*
 * Layers an overlay onto a base by recursion: the base is copied or converted into an object, then
 * each overlay key is merged with the value already under it. The base is only read, and the
 * result is a new value.
 */
#include "launcher/app/json_merge.h"

#include <string>

#include "platform/win/text.h"

namespace util {
namespace {

// One entry per UTF-16 code unit; each half of a surrogate pair alone reads as U+FFFD.
Json object_from_string(const std::string& text) {
    Json object = Json::object();
    std::u16string units = Win::Widen(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        object[std::to_string(i)] = Win::Narrow(std::u16string_view(&units[i], 1));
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
    // Numbers, booleans and null have no keys to carry over, so the overlay starts from nothing.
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
        // This points into merged, whose entries can move when a key is appended, so it is looked
        // up afresh for each key.
        const Json* current_value = current == merged.end() ? nullptr : &*current;
        merged[key] = json_merge(current_value, value);
    }
    return merged;
}

}  // namespace util
