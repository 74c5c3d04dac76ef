/*
 * Answers environment lookups from the host's variables first and from a table of session
 * variables second. Setting a variable writes to the host's environment; removing a session
 * variable also leaves a mark, without which the next lookup would supply the default again. The
 * marks have their own lock, but the host's environment is walked without one.
 */
#include "platform/win/environment.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/win/ascii.h"
#include "platform/win/known_folders.h"

extern char** environ;

namespace Win {
namespace {

// The exact spelling wins. Only when it is missing are the entries searched without regard to
// case, and the first match counts.
std::optional<std::string> HostVariable(std::string_view name) {
    std::string exact(name);
    if (const char* value = std::getenv(exact.c_str())) {
        return value;
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        if (equals != std::string_view::npos && EqualIgnoringAsciiCase(text.substr(0, equals), name)) {
            return std::string(text.substr(equals + 1));
        }
    }
    return std::nullopt;
}

// Three characters are the least that pass, as in "C:\"; "C:" and "/tmp" do not.
bool IsWindowsFolderText(std::string_view value) {
    bool letter = !value.empty() && ((value[0] >= 'A' && value[0] <= 'Z') ||
                                     (value[0] >= 'a' && value[0] <= 'z'));
    return letter && value.size() >= 3 && value[1] == ':' && value[2] == '\\';
}

std::string Variable(std::string_view name) { return GetEnvironmentVariable(name).value_or(""); }

// The fallback is a function, so it is worked out at each lookup and follows the current values of
// other variables.
struct SessionVariable {
    std::string_view name;
    bool isFolder;
    std::string (*fallback)();
};

// Fallbacks look up other entries by name, so host values carry through: TEMP asks for
// LOCALAPPDATA, that for USERPROFILE, and that for USERNAME. A new entry must not close a circle,
// or the lookup would never end.
const SessionVariable kSessionVariables[] = {
    {"USERNAME", false, [] { return GetUserName(); }},
    {"USERPROFILE", true, [] { return "C:\\users\\" + Variable("USERNAME"); }},
    {"APPDATA", true, [] { return Variable("USERPROFILE") + "\\AppData\\Roaming"; }},
    {"LOCALAPPDATA", true, [] { return Variable("USERPROFILE") + "\\AppData\\Local"; }},
    {"TEMP", true, [] { return Variable("LOCALAPPDATA") + "\\Temp"; }},
    {"TMP", true, [] { return Variable("LOCALAPPDATA") + "\\Temp"; }},
    {"SystemDrive", false, [] { return std::string("C:"); }},
    {"ProgramData", true, [] { return std::string("C:\\ProgramData"); }},
    {"SystemRoot", true, [] { return std::string("C:\\windows"); }},
    {"windir", true, [] { return std::string("C:\\windows"); }},
};

// The session variables that the process removed, by their names in lower case.
class RemovedSessionVariables {
public:
    void Mark(std::string_view name, bool removed) {
        std::lock_guard lock(mutex_);
        if (removed) {
            names_.insert(Lower(name));
        } else {
            names_.erase(Lower(name));
        }
    }
    bool Contains(std::string_view name) {
        std::lock_guard lock(mutex_);
        return names_.contains(Lower(name));
    }

private:
    static std::string Lower(std::string_view name) {
        std::string lower(name);
        for (char& c : lower) c = AsciiLower(c);
        return lower;
    }
    std::mutex mutex_;
    std::set<std::string> names_;
};

// Built at first use, so lookups made while other static objects are being constructed find it
// ready.
RemovedSessionVariables& Removed() {
    static RemovedSessionVariables removed;
    return removed;
}

bool IsSessionVariable(std::string_view name) {
    for (const SessionVariable& session : kSessionVariables) {
        if (EqualIgnoringAsciiCase(session.name, name)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> GetEnvironmentVariable(std::string_view name) {
    std::optional<std::string> host = HostVariable(name);
    for (const SessionVariable& session : kSessionVariables) {
        if (!EqualIgnoringAsciiCase(session.name, name)) {
            continue;
        }
        // The mark counts only while the host has no value; one set directly with setenv is still
        // seen.
        if (!host && Removed().Contains(name)) {
            return std::nullopt;
        }
        // TMP=/tmp fails this test and falls through to the machine's folder, while USERNAME is
        // taken as it is.
        if (host && (!session.isFolder || IsWindowsFolderText(*host))) {
            return host;
        }
        return session.fallback();
    }
    return host;
}

void SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value) {
    // Windows names ignore case: one variable, whatever spelling the host holds.
    for (bool removed = true; removed;) {
        // unsetenv shifts the array being walked, so the search starts over after each removal
        // until a pass finds nothing.
        removed = false;
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view text(*entry);
            size_t equals = text.find('=');
            if (equals != std::string_view::npos && EqualIgnoringAsciiCase(text.substr(0, equals), name)) {
                // The name is copied first because the view points into the entry being removed
                // and has no terminator.
                unsetenv(std::string(text.substr(0, equals)).c_str());
                removed = true;
                break;
            }
        }
    }
    if (IsSessionVariable(name)) {
        // Setting a value clears the mark, and removing the variable sets it.
        Removed().Mark(name, !value);
    }
    if (value) {
        setenv(std::string(name).c_str(), std::string(*value).c_str(), 1);
    }
}

// Lists the host's entries only; session defaults that the host does not hold are left out.
std::vector<std::string> GetEnvironmentStrings() {
    std::vector<std::string> strings;
    for (char** entry = environ; entry && *entry; ++entry) {
        strings.emplace_back(*entry);
    }
    return strings;
}

}  // namespace Win
