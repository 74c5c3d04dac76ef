#pragma once
// Inside voice: voice.ini, the voice settings of the settings screen, and their JSON for the
// page. The file holds "key=value" lines: input and output (device names, empty for the system
// default), ingain (0..4), outvol (0..3), mode ("vad" or push-to-talk, written "ptt") and
// vadthreshold (0.005..0.5).
#include <string>
#include <string_view>

namespace Voice {

struct Settings {
    std::string input;
    std::string output;
    float ingain = 1;
    float outvol = 1.5f;
    bool vad = false;
    float vadthreshold = 0.06f;
};

// The number at the start of the text (leading blanks allowed); `fallback` when there is none,
// when it is out of the float range, or when it is not finite ("nan" and "inf" count as none:
// they would reach the samples and the settings JSON).
float ParseFloat(std::string_view text, float fallback);

// Numbers as voice.ini and the JSON write them: the general notation, 6 significant digits.
std::string FormatNumber(float value);

// A text as a JSON string body: bytes 0 to 31 dropped, '"' and '\' escaped, the rest copied.
std::string JsonEscape(std::string_view text);

// Applies one setting by its exact key; unknown keys change nothing. Sets the changed flag of
// input or output when those are applied.
void ApplySetting(Settings& settings, std::string_view key, std::string_view value, bool& inputChanged,
                  bool& outputChanged);

// The Windows path of voice.ini: in the plug-in's folder, "voice.ini" alone when that folder
// cannot be had.
std::string SettingsPath();
// Tests: another file in place of voice.ini (empty: voice.ini again).
void UseSettingsPath(std::string windowsPath);

// Applies every "key=value" line of the file to `settings`; a missing file changes nothing.
void LoadSettingsFile(const std::string& windowsPath, Settings& settings);
// Rewrites the file with the six settings.
void SaveSettingsFile(const std::string& windowsPath, const Settings& settings);

}  // namespace Voice
