/*
 * Chooses between two fixed language ids by a prefix test on the first locale variable that has
 * text.
 */
#include "platform/win/ui_language.h"

#include <optional>
#include <string>

#include "platform/win/environment.h"

namespace Win {
namespace {

constexpr LANGID kRussianRussia = 0x0419;
constexpr LANGID kEnglishUnitedStates = 0x0409;

}  // namespace

LANGID GetUserDefaultUILanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> value = GetEnvironmentVariable(variable);
        if (!value || value->empty()) {
            continue;
        }
        // The first variable with text decides alone: LC_ALL=C gives English even when LANG is
        // ru_RU.
        return value->rfind("ru", 0) == 0 ? kRussianRussia : kEnglishUnitedStates;
    }
    return kEnglishUnitedStates;
}

}  // namespace Win
