#pragma once
// The deep merge that layers configuration documents.
#include "launcher/app/json.h"

namespace util {

// An overlay that is no object replaces the base whole (arrays are never merged by position).
// An object overlay is merged key by key into an object made from the base: a base object as it
// is, a base array keyed "0", "1", ..., a base string keyed by its UTF-16 code units (a lone
// surrogate half reads U+FFFD), anything else as an empty object. `base` may be nullptr.
Json json_merge(const Json* base, const Json& overlay);

}  // namespace util
