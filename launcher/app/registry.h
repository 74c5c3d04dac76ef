#pragma once
// The launcher's registry access. Keys are texts: a root word ("HKCU" or "HKLM", any letter
// case), a backslash and the subkey. In test mode every operation works on "registry.json" in
// the test root instead: an object of key texts (as first written) whose values map value names
// to a string (REG_SZ) or a number (REG_DWORD). Writes and deletes report nothing; a failure
// leaves the registry as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "launcher/app/json.h"
#include "platform/win/registry.h"

namespace reg {

struct KeyPath {
    Win::HKEY root;
    std::string subkey;
};

// The text before the first backslash must be a root word; the subkey is the rest.
std::optional<KeyPath> split_key(std::string_view key);

// A REG_SZ, REG_EXPAND_SZ (unexpanded) or REG_MULTI_SZ value as text; none for other types and
// anything missing. In test mode a string gives its text and a number its decimal text.
std::optional<std::string> get_value(std::string_view key, std::string_view name);

// A value to set: a text (REG_SZ) or a number (REG_DWORD).
struct Value {
    std::string name;
    std::variant<std::string, std::uint32_t> data;
};

// Sets the values of one key in order; in test mode the file is rewritten once for all.
void set_values(std::string_view key, const std::vector<Value>& values);
void set_string(std::string_view key, std::string_view name, std::string_view text);
void set_dword(std::string_view key, std::string_view name, std::uint32_t number);

// The key with everything below it; a key text with an empty subkey deletes nothing. In test
// mode only the entry of exactly that key text (letter case aside) goes.
void delete_tree(std::string_view key);

// The value "electron.app.Vantorel Vovezazid ER" of the key (the autostart entry).
void delete_autostart_value(std::string_view key);

inline constexpr std::string_view kAutostartValueName = "electron.app.Vantorel Vovezazid ER";

// Test mode. A missing, invalid or non-object file reads as an empty object.
util::Json load_test_registry();
util::Status save_test_registry(const util::Json& registry);
// The key text as stored in the file (letter case aside), none when absent.
std::optional<std::string> find_test_key(const util::Json& registry, std::string_view key);
void test_set_value(std::string_view key, std::string_view name, const util::Json& value);

}  // namespace reg
