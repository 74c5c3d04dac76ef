#pragma once
// The launcher's JSON value. Objects keep their keys in insertion order: a replaced key keeps its
// place and a new key goes to the end, which the pages and the written files show.
#include <string_view>

#include <nlohmann/json.hpp>

#include "launcher/app/result.h"

namespace util {

using Json = nlohmann::ordered_json;

// Nesting deeper than this is refused, so that no later recursive walk can exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Strict JSON: the whole text is one value, a leading byte-order mark is an error, and the
// error text is the reader's description.
Result<Json> parse_json(std::string_view text);

}  // namespace util
