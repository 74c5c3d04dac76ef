/*
 * Reads and changes registry values held as one JSON object of keys, each an object of values. A
 * call turns root and subkey into a key text, then builds an OpenRegistry, which takes the locks
 * and loads the file. It works on that copy in memory, and a change reaches the disk through Save
 * before the locks go. Nothing is cached between calls, so each one starts from what was last
 * written.
 */
#include "platform/win/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/win/ascii.h"
#include "platform/win/paths.h"

namespace Win {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The root's short name leads the text, so one subkey under two roots gives two entries; an
// unknown root gives none, which callers report as ERROR_INVALID_HANDLE.
std::optional<std::string> KeyText(HKEY root, std::string_view subkey) {
    if (root == HKEY_CURRENT_USER) {
        return "HKCU\\" + std::string(subkey);
    }
    if (root == HKEY_LOCAL_MACHINE) {
        return "HKLM\\" + std::string(subkey);
    }
    return std::nullopt;
}

// A linear scan, since the JSON object's own lookup is case-sensitive; the first match wins.
Json::iterator FindEntry(Json& object, std::string_view name) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (EqualIgnoringAsciiCase(it.key(), name)) {
            return it;
        }
    }
    return object.end();
}

// The whole registry, held under the process's mutex and an advisory lock of the file that
// other processes of this machine take too.
class OpenRegistry {
public:
    // The mutex is taken before the body runs, so threads of this process queue here before they
    // reach the file lock.
    OpenRegistry() : guard_(ProcessMutex()) {
        fs::path root = MachineRoot();
        std::error_code ignored;
        fs::create_directories(root, ignored);
        file_ = root / "registry.json";
        // The lock sits on a file of its own because Save replaces registry.json by rename, and a
        // lock on the replaced file would not hold back those who open the new one.
        lockFd_ = open((root / "registry.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ >= 0) {
            flock(lockFd_, LOCK_EX);
        }
        Load();
    }
    ~OpenRegistry() {
        if (lockFd_ >= 0) {
            close(lockFd_);  // drops the advisory lock
        }
    }
    OpenRegistry(const OpenRegistry&) = delete;
    OpenRegistry& operator=(const OpenRegistry&) = delete;

    Json keys = Json::object();

    // Writes a temporary file and renames it over the old one, so a failed write leaves
    // registry.json as it was. The flush brings write errors out before the check, and the inner
    // block closes the stream before the rename.
    DWORD Save() {
        fs::path temporary = file_;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << keys.dump(2);
            out.flush();
            if (!out) {
                return ERROR_IO_DEVICE;
            }
        }
        std::error_code error;
        fs::rename(temporary, file_, error);
        return error ? ErrorFromErrno(error.value(), file_) : ERROR_SUCCESS;
    }

private:
    static std::mutex& ProcessMutex() {
        static std::mutex mutex;
        return mutex;
    }

    void Load() {
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            return;
        }
        // With exceptions off, bad text gives a discarded value, which is not an object, so keys
        // stays empty as for a missing file.
        Json parsed = Json::parse(in, nullptr, false);
        if (parsed.is_object()) {
            keys = std::move(parsed);
        }
    }

    std::lock_guard<std::mutex> guard_;
    fs::path file_;
    int lockFd_ = -1;
};

// Points into an OpenRegistry's keys, so it holds only while that object lives and nothing is
// added or erased.
struct ValuePlace {
    Json* key;
    Json::iterator value;
};

// Where the value lies; none when the key (as an object) or the value is missing.
std::optional<ValuePlace> FindValue(Json& keys, const std::string& key, std::string_view name) {
    auto entry = FindEntry(keys, key);
    if (entry == keys.end() || !entry->is_object()) {
        return std::nullopt;
    }
    auto value = FindEntry(*entry, name);
    if (value == entry->end()) {
        return std::nullopt;
    }
    return ValuePlace{&*entry, value};
}

// Opens the registry and hands `use` the value's place; the lookup's error when there is none.
template <class Use>
DWORD WithValue(HKEY root, std::string_view subkey, std::string_view name, Use use) {
    std::optional<std::string> key = KeyText(root, subkey);
    if (!key) {
        return ERROR_INVALID_HANDLE;
    }
    OpenRegistry registry;
    std::optional<ValuePlace> place = FindValue(registry.keys, *key, name);
    if (!place) {
        return ERROR_FILE_NOT_FOUND;
    }
    // The process mutex is held here and is not recursive, so `use` must not call a Reg function.
    return use(registry, *place);
}

}  // namespace

DWORD RegGetValue(HKEY root, std::string_view subkey, std::string_view name, RegValue& value) {
    return WithValue(root, subkey, name, [&value](OpenRegistry&, const ValuePlace& place) -> DWORD {
        const Json& stored = *place.value;
        if (stored.is_string()) {
            value = {REG_SZ, stored.get<std::string>(), 0};
            return ERROR_SUCCESS;
        }
        if (stored.is_number_unsigned()) {
            value = {REG_DWORD, "", DWORD(stored.get<uint64_t>())};
            return ERROR_SUCCESS;
        }
        // Another JSON kind, such as a nested object or a negative number, counts as missing, and
        // value is left untouched.
        return ERROR_FILE_NOT_FOUND;
    });
}

DWORD RegSetValue(HKEY root, std::string_view subkey, std::string_view name, const RegValue& value) {
    std::optional<std::string> key = KeyText(root, subkey);
    if (!key) {
        return ERROR_INVALID_HANDLE;
    }
    if (value.type != REG_SZ && value.type != REG_DWORD) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenRegistry registry;
    auto entry = FindEntry(registry.keys, *key);
    if (entry == registry.keys.end()) {
        registry.keys[*key] = Json::object();
        // Adding a key can move the entries of an ordered JSON object, so the place is looked up
        // afresh.
        entry = FindEntry(registry.keys, *key);
    }
    if (!entry->is_object()) {
        *entry = Json::object();
    }
    Json stored = value.type == REG_SZ ? Json(value.text) : Json(value.number);
    auto existing = FindEntry(*entry, name);
    if (existing != entry->end()) {
        *existing = std::move(stored);
    } else {
        (*entry)[std::string(name)] = std::move(stored);
    }
    return registry.Save();
}

DWORD RegDeleteTree(HKEY root, std::string_view subkey) {
    std::optional<std::string> key = KeyText(root, subkey);
    if (!key) {
        return ERROR_INVALID_HANDLE;
    }
    if (subkey.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenRegistry registry;
    // The trailing backslash keeps neighbours out: for HKCU\Software\App the prefix has 18
    // characters, which HKCU\Software\App\Sub matches, while HKCU\Software\Apple has an l as its
    // 18th.
    std::string deeper = *key + "\\";
    bool removed = false;
    for (auto it = registry.keys.begin(); it != registry.keys.end();) {
        std::string_view stored = it.key();
        bool inside = EqualIgnoringAsciiCase(stored, *key) ||
                      (stored.size() > deeper.size() && EqualIgnoringAsciiCase(stored.substr(0, deeper.size()), deeper));
        if (inside) {
            it = registry.keys.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed ? registry.Save() : ERROR_FILE_NOT_FOUND;
}

DWORD RegDeleteValue(HKEY root, std::string_view subkey, std::string_view name) {
    return WithValue(root, subkey, name, [](OpenRegistry& registry, const ValuePlace& place) {
        // Only the value goes; a key left without values stays as an empty object.
        place.key->erase(place.value);
        return registry.Save();
    });
}

}  // namespace Win
