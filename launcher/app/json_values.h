#pragma once
// Accessors that read launcher JSON the same way everywhere: what counts as set, how a value
// reads as text, and how a nested string is found.
#include <initializer_list>
#include <string>
#include <string_view>

#include "launcher/app/json.h"

namespace util {

// null, false, 0, NaN and "" are false; every other value, empty arrays and objects too, is true.
bool json_truthy(const Json& value);

// "null" for null or a missing value (nullptr), a string's own text, else compact JSON.
std::string json_to_text(const Json* value);
std::string json_to_text(const Json& value);

// Follows the keys through nested objects; the string found there, or "" when a key is missing,
// a step is no object or the value is no string.
std::string json_string_at(const Json& value, std::initializer_list<std::string_view> keys);

// The value at `key` of an object; nullptr when the value is no object or has no such key.
const Json* json_find(const Json& object, std::string_view key);

}  // namespace util
