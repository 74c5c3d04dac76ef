/*
 * Tests, renders and looks up JSON values, checking the kind of a value before reading it.
 * json_string_at walks a path with one json_find per key, and since json_find gives nullptr both
 * for a non-object and for a missing key, either one ends the walk.
 */
#include "launcher/app/json_values.h"

#include <cmath>

namespace util {

bool json_truthy(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return false;
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
            return value.get<std::int64_t>() != 0;
        case Json::value_t::number_unsigned:
            return value.get<std::uint64_t>() != 0;
        case Json::value_t::number_float: {
            double number = value.get<double>();
            // NaN compares unequal to 0, so it needs its own test; -0.0 equals 0 and is already
            // false.
            return number != 0 && !std::isnan(number);
        }
        case Json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        default:
            return true;
    }
}

std::string json_to_text(const Json* value) {
    if (value == nullptr || value->is_null()) {
        return "null";
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    return value->dump();
}

std::string json_to_text(const Json& value) { return json_to_text(&value); }

const Json* json_find(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto found = object.find(key);
    // The pointer refers into the object itself, so it is valid only while that object lives and
    // its entries stay in place.
    return found == object.end() ? nullptr : &*found;
}

std::string json_string_at(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* step = &value;
    for (std::string_view key : keys) {
        step = json_find(*step, key);
        if (step == nullptr) {
            return "";
        }
    }
    // With no keys the step is still the starting value, so a top-level string is returned as it
    // is.
    return step->is_string() ? step->get<std::string>() : "";
}

}  // namespace util
