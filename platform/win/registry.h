#pragma once
// The registry of this machine. Keys live in one JSON file, "registry.json" in the machine root:
// an object whose keys are key texts as first written ("HKCU\Software\Valve\Steam") and whose
// values map value names to a string (REG_SZ) or a number (REG_DWORD), the same form as the
// launcher's test registry. Key texts and value names match without regard to ASCII case, as in
// the registry. Only the program's own (64-bit) view exists. Calls are safe from any thread and
// process: each one reads, changes and replaces the whole file under a lock.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/errors.h"

namespace Win {

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

struct RegValue {
    DWORD type = REG_SZ;
    std::string text;  // REG_SZ (UTF-8)
    DWORD number = 0;  // REG_DWORD
};

// RegOpenKeyEx(KEY_READ) + RegQueryValueEx: ERROR_FILE_NOT_FOUND when the key or the value is
// missing.
DWORD RegGetValue(HKEY root, std::string_view subkey, std::string_view name, RegValue& value);

// RegCreateKeyEx + RegSetValueEx: creates the key when needed. This machine stores REG_SZ and
// REG_DWORD only; other types give ERROR_INVALID_PARAMETER.
DWORD RegSetValue(HKEY root, std::string_view subkey, std::string_view name, const RegValue& value);

// RegDeleteTree: the key with every deeper key and all their values. An empty subkey is refused
// (ERROR_INVALID_PARAMETER), so that a root is never emptied.
DWORD RegDeleteTree(HKEY root, std::string_view subkey);

// RegOpenKeyEx(KEY_SET_VALUE) + RegDeleteValue.
DWORD RegDeleteValue(HKEY root, std::string_view subkey, std::string_view name);

}  // namespace Win
