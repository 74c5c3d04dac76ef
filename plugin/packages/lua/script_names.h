#pragma once
// The name rules of scripts and the permission words of resource.lua, byte-wise ASCII.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Vantorel::Scripting {

// 1 to 48 bytes of A-Z a-z 0-9 _ . -, not starting with '.' or '-'.
bool IsEventName(std::string_view name);
// 1 to 24 bytes of a-z 0-9 _, starting with a letter.
bool IsCommandName(std::string_view name);
// 1 to 32 bytes of a-z 0-9 - _, starting with a letter or digit.
bool IsResourceName(std::string_view name);

enum ResourcePermission : uint32_t {
    kPermissionLog = 1,
    kPermissionTimer = 2,
    kPermissionEvent = 4,
    kPermissionNet = 8,
    kPermissionUi = 16,
    kPermissionPlayer = 32,
    kPermissionEntity = 64,
    kPermissionHud = 128,
    kPermissionCommand = 256,
};

std::optional<uint32_t> PermissionFromName(std::string_view word);
// The word of one permission bit; empty for anything else.
std::string_view PermissionName(uint32_t bit);

}  // namespace Vantorel::Scripting
