/*
 * Turns the voice settings into text and back, for the file and for the page's JSON. Lines read
 * from the file and single changes from the screen go through the same ApplySetting, so both get
 * the same defaults and limits. Numbers are read and written independently of the process locale,
 * which could otherwise expect a decimal comma. The path can be replaced under a mutex; loading
 * and saving take it as an argument.
 */
#include "plugin/voice/settings.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/win/paths.h"
#include "plugin/webui/shared/boot_log.h"

namespace Voice {
namespace {

locale_t CLocale() {
    // Created once, on first use, and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

std::mutex pathMutex;
std::string pathOverride;

bool IsKey(std::string_view key, std::string_view name) { return key == name; }

}  // namespace

float ParseFloat(std::string_view text, float fallback) {
    // strtof needs a terminating zero, which a string_view does not promise.
    std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    float value = strtof_l(terminated.c_str(), &end, CLocale());
    // ERANGE covers both ends: 1e50 overflows and 1e-50 underflows, and both give the fallback.
    if (end == terminated.c_str() || errno == ERANGE || !std::isfinite(value)) return fallback;
    return value;
}

std::string FormatNumber(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

std::string JsonEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The cast keeps UTF-8 text: where char is signed, bytes from 128 up are negative and
        // would be dropped as control bytes.
        if (static_cast<unsigned char>(c) < 32) continue;
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void ApplySetting(Settings& settings, std::string_view key, std::string_view value, bool& inputChanged,
                  bool& outputChanged) {
    if (IsKey(key, "input")) {
        settings.input = value;
        inputChanged = true;
    } else if (IsKey(key, "output")) {
        settings.output = value;
        outputChanged = true;
    } else if (IsKey(key, "ingain")) {
        // A value without a number gives the default and not the previous value. ParseFloat lets
        // no NaN through, which clamp could not limit.
        settings.ingain = std::clamp(ParseFloat(value, 1), 0.0f, 4.0f);
    } else if (IsKey(key, "outvol")) {
        settings.outvol = std::clamp(ParseFloat(value, 1.5f), 0.0f, 3.0f);
    } else if (IsKey(key, "vadthreshold")) {
        settings.vadthreshold = std::clamp(ParseFloat(value, 0.06f), 0.005f, 0.5f);
    } else if (IsKey(key, "mode")) {
        // Anything but the exact lower-case word means push-to-talk.
        settings.vad = value == "vad";
    }
}

std::string SettingsPath() {
    {
        std::lock_guard lock(pathMutex);
        if (!pathOverride.empty()) return pathOverride;
    }
    std::string folder = WebUI::PluginFolder();
    if (folder.empty()) return "voice.ini";
    return folder + "\\voice.ini";
}

void UseSettingsPath(std::string windowsPath) {
    std::lock_guard lock(pathMutex);
    pathOverride = std::move(windowsPath);
}

void LoadSettingsFile(const std::string& windowsPath, Settings& settings) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(windowsPath);
    if (!file) return;
    std::ifstream in(*file, std::ios::binary);
    // Required by ApplySetting but dropped here, so loading does not report a device change to the
    // caller.
    bool inputChanged = false;
    bool outputChanged = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first '=' splits the line, so a value may contain more of them; blanks around it are
        // kept and make a key unknown.
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        ApplySetting(settings, std::string_view(line).substr(0, equals), std::string_view(line).substr(equals + 1),
                     inputChanged, outputChanged);
    }
}

void SaveSettingsFile(const std::string& windowsPath, const Settings& settings) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(windowsPath);
    if (!file) return;
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << "input=" << settings.input << "\n"
        << "output=" << settings.output << "\n"
        << "ingain=" << FormatNumber(settings.ingain) << "\n"
        << "outvol=" << FormatNumber(settings.outvol) << "\n"
        << "mode=" << (settings.vad ? "vad" : "ptt") << "\n"
        << "vadthreshold=" << FormatNumber(settings.vadthreshold) << "\n";
}

}  // namespace Voice
