/*
 * Keeps one table of texts for the whole process, created on first use and guarded by a mutex.
 * Setting a key adds or replaces its text; a lookup copies the text out under the lock, so a later
 * change cannot touch the caller's string.
 */
#include "platform/engine/localization.h"

#include <map>
#include <mutex>

namespace Engine {
namespace {

struct Texts {
    std::mutex mutex;
    // The game's English labels of the menus the scripts name.
    std::map<std::string, std::string, std::less<>> byKey = {
        {"UI-Labels-Resume", "Resume"},        {"UI-Labels-Settings", "Settings"},
        {"UI-Labels-CloseGame", "Close Game"}, {"UI-Labels-Save", "Save Game"},
        {"UI-Labels-Load", "Load Game"},       {"UI-Labels-ExitToMenu", "Exit to Main Menu"},
    };
};

Texts& AllTexts() {
    static Texts texts;
    return texts;
}

}  // namespace

void SetLocalizedText(std::string_view key, std::string_view text) {
    Texts& texts = AllTexts();
    std::lock_guard lock(texts.mutex);
    texts.byKey[std::string(key)] = std::string(text);
}

std::string LocalizedText(std::string_view key) {
    Texts& texts = AllTexts();
    std::lock_guard lock(texts.mutex);
    // The map's std::less<> compares the string_view directly, without building a std::string for
    // the search.
    auto found = texts.byKey.find(key);
    return found == texts.byKey.end() ? std::string(key) : found->second;
}

}  // namespace Engine
