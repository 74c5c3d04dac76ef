#pragma once
// A script package's resource.lua: a Lua text that calls `resource { ... }` once. It runs in a
// bare state of its own (no library, 1 MiB, 100,000 instructions) that never outlives the call,
// and its table becomes the resource's declaration.
#include <cstddef>
#include <string>
#include <string_view>

#include "plugin/packages/lua/resource_types.h"

namespace Vantorel::Scripting {

inline constexpr size_t kMaxResourceManifestBytes = 65536;
// The only script interface level this client offers.
inline constexpr uint32_t kScriptApi = 1;

// False with the reason in `error`; `manifest` is reset first either way.
bool ReadResourceManifest(std::string_view source, ResourceManifest& manifest, std::string& error);

// 5 to 120 bytes ending in ".lua" of a-z A-Z 0-9 - _ . /, with no empty segment and no segment
// that begins or ends with '.'.
bool IsScriptPath(std::string_view path);

}  // namespace Vantorel::Scripting
