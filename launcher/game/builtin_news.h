#pragma once
// The news built into the launcher: one file, "cyber.json", the fallback of a project whose news
// endpoint does not answer.
#include <string_view>

#include "launcher/app/json.h"

namespace status {

inline constexpr std::string_view kBuiltinNewsName = "cyber.json";

// The file's text as built in.
std::string_view builtin_news_text();

// The `items` of the built-in file that `news_file` names, written as the configuration writes
// it ("news/cyber.json", a backslash for the slash too); an empty array for any other name, an
// empty name, or items that are not truthy.
util::Json builtin_news_items(std::string_view news_file);

}  // namespace status
