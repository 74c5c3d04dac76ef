/*
 * Registry values are read, written and deleted through one set of functions with two backends.
 * Each public operation asks util::test_root() first: with a test root it works on a JSON file,
 * otherwise it splits the key text and calls the platform registry. The file backend loads the
 * whole document for each operation, and its changes hold one mutex from load to save so that no
 * change in this process overwrites another. Keys are found there whatever their letter case, but
 * keep the spelling under which they were first stored.
 */
#include "launcher/app/registry.h"

#include <mutex>

#include "launcher/app/ascii.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"

namespace reg {
namespace {

// Works on const and mutable objects alike.
template <class Object>
auto find_ignoring_case(Object& object, std::string_view name) {
    // A scan, because the object's own lookup compares names exactly. The first match in the
    // object's order wins: with "Name" and "name" both stored in that order, a search for "NAME"
    // finds "Name".
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (util::equals_ignoring_ascii_case(it.key(), name)) {
            return it;
        }
    }
    return object.end();
}

// Call this in test mode only: the test root is dereferenced without a check.
std::string test_registry_path() { return util::path_join(*util::test_root(), "registry.json"); }

// Test-mode changes read, change and rewrite the whole file: one at a time in this process.
std::mutex& test_registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string> test_get_value(std::string_view key, std::string_view name) {
    util::Json registry = load_test_registry();
    auto entry = find_ignoring_case(registry, key);
    if (entry == registry.end() || !entry->is_object()) {
        return std::nullopt;
    }
    auto value = find_ignoring_case(*entry, name);
    if (value == entry->end()) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    // A stored 1 gives "1". Booleans, nulls, arrays and objects fall through to none.
    if (value->is_number()) {
        return value->dump();
    }
    return std::nullopt;
}

void test_set_json_values(std::string_view key, const std::vector<std::pair<std::string, util::Json>>& values) {
    std::lock_guard lock(test_registry_mutex());
    util::Json registry = load_test_registry();
    // The stored spelling is looked up first, so a write to "hkcu\x" lands in an existing "HKCU\X"
    // instead of adding a second entry. A new key is stored as the caller wrote it.
    std::string stored = find_test_key(registry, key).value_or(std::string(key));
    // This happens before the loop, so an empty list of values still creates the key with an empty
    // object.
    if (!registry.contains(stored)) {
        registry[stored] = util::Json::object();
    }
    for (const auto& [name, value] : values) {
        // An entry that holds something other than an object is kept and the values for it are
        // dropped; indexing a JSON text or number by name would throw.
        if (registry[stored].is_object()) {
            registry[stored][name] = value;
        }
    }
    (void)save_test_registry(registry);
}

void test_set_values(std::string_view key, const std::vector<Value>& values) {
    std::vector<std::pair<std::string, util::Json>> json;
    for (const Value& value : values) {
        // The JSON type follows the variant's alternative: a string becomes a JSON string and an
        // integer a JSON number. That type is all the file keeps of the difference between REG_SZ
        // and REG_DWORD.
        std::visit([&](const auto& data) { json.emplace_back(value.name, util::Json(data)); }, value.data);
    }
    test_set_json_values(key, json);
}

void test_delete_tree(std::string_view key) {
    std::lock_guard lock(test_registry_mutex());
    util::Json registry = load_test_registry();
    auto entry = find_ignoring_case(registry, key);
    if (entry == registry.end()) {
        return;
    }
    registry.erase(entry);
    (void)save_test_registry(registry);
}

void test_delete_value(std::string_view key, std::string_view name) {
    std::lock_guard lock(test_registry_mutex());
    util::Json registry = load_test_registry();
    auto entry = find_ignoring_case(registry, key);
    if (entry == registry.end() || !entry->is_object()) {
        return;
    }
    // The key above is matched in any letter case, the value name exactly. A name that is not
    // there changes nothing.
    entry->erase(std::string(name));
    (void)save_test_registry(registry);
}

}  // namespace

// "HKLM\SOFTWARE\X" gives HKEY_LOCAL_MACHINE and "SOFTWARE\X". "HKCU\" is valid with an empty
// subkey, while "HKCU" without a backslash gives none, so callers that must not touch a bare root
// check the subkey themselves.
std::optional<KeyPath> split_key(std::string_view key) {
    std::size_t separator = key.find('\\');
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view root = key.substr(0, separator);
    std::string subkey(key.substr(separator + 1));
    if (util::equals_ignoring_ascii_case(root, "HKCU")) {
        return KeyPath{Win::HKEY_CURRENT_USER, std::move(subkey)};
    }
    if (util::equals_ignoring_ascii_case(root, "HKLM")) {
        return KeyPath{Win::HKEY_LOCAL_MACHINE, std::move(subkey)};
    }
    return std::nullopt;
}

std::optional<std::string> get_value(std::string_view key, std::string_view name) {
    if (util::test_root()) {
        return test_get_value(key, name);
    }
    std::optional<KeyPath> path = split_key(key);
    Win::RegValue value;
    if (!path || Win::RegGetValue(path->root, path->subkey, name, value) != Win::ERROR_SUCCESS) {
        return std::nullopt;
    }
    bool text = value.type == Win::REG_SZ || value.type == Win::REG_EXPAND_SZ ||
                value.type == Win::REG_MULTI_SZ;
    if (!text) {
        return std::nullopt;
    }
    std::string result = value.text;
    // Only NULs at the end are cut. In a REG_MULTI_SZ text those between the parts stay:
    // "a\0b\0\0" becomes "a\0b".
    while (!result.empty() && result.back() == '\0') {
        result.pop_back();
    }
    return result;
}

void set_values(std::string_view key, const std::vector<Value>& values) {
    if (util::test_root()) {
        test_set_values(key, values);
        return;
    }
    std::optional<KeyPath> path = split_key(key);
    if (!path) {
        return;
    }
    // Each value is a registry call of its own and its result is not looked at, so a value that
    // could not be written does not stop the ones after it.
    for (const Value& value : values) {
        if (const auto* text = std::get_if<std::string>(&value.data)) {
            Win::RegSetValue(path->root, path->subkey, value.name, {Win::REG_SZ, *text, 0});
        } else {
            Win::RegSetValue(path->root, path->subkey, value.name, {Win::REG_DWORD, "", std::get<std::uint32_t>(value.data)});
        }
    }
}

void set_string(std::string_view key, std::string_view name, std::string_view text) {
    set_values(key, {{std::string(name), std::string(text)}});
}

void set_dword(std::string_view key, std::string_view name, std::uint32_t number) {
    set_values(key, {{std::string(name), number}});
}

void delete_tree(std::string_view key) {
    if (util::test_root()) {
        test_delete_tree(key);
        return;
    }
    std::optional<KeyPath> path = split_key(key);
    // "HKCU\" splits into a root and an empty subkey; without this check the delete would be aimed
    // at the root itself.
    if (path && !path->subkey.empty()) {
        Win::RegDeleteTree(path->root, path->subkey);
    }
}

void delete_autostart_value(std::string_view key) {
    if (util::test_root()) {
        test_delete_value(key, kAutostartValueName);
        return;
    }
    if (std::optional<KeyPath> path = split_key(key)) {
        Win::RegDeleteValue(path->root, path->subkey, kAutostartValueName);
    }
}

util::Json load_test_registry() {
    util::Result<std::string> text = util::read_file(test_registry_path());
    // Reading falls back to an empty object, so lookups simply find nothing and the next write
    // starts a fresh document in place of a damaged one.
    if (!text) {
        return util::Json::object();
    }
    util::Result<util::Json> parsed = util::parse_json(text.value());
    if (!parsed || !parsed.value().is_object()) {
        return util::Json::object();
    }
    // Moving the result selects the rvalue overload of value(), which moves the document out
    // instead of copying it.
    return std::move(parsed).value();
}

util::Status save_test_registry(const util::Json& registry) {
    return util::write_file_atomic(test_registry_path(), registry.dump(2));
}

std::optional<std::string> find_test_key(const util::Json& registry, std::string_view key) {
    if (!registry.is_object()) {
        return std::nullopt;
    }
    auto entry = find_ignoring_case(registry, key);
    return entry == registry.end() ? std::nullopt : std::optional<std::string>(entry.key());
}

// Takes any JSON value, so a test can also store types that a Value cannot hold, such as a
// boolean.
void test_set_value(std::string_view key, std::string_view name, const util::Json& value) {
    test_set_json_values(key, {{std::string(name), value}});
}

}  // namespace reg
