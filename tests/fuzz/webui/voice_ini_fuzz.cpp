// Any voice.ini, as voice reads it at its start: the settings keep their ranges, and for a file
// of well-formed UTF-8 the settings' JSON for the page reads as JSON.
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "plugin/voice/settings.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/input_file.h"
#include "tests/fuzz/support/well_formed_utf8.h"

namespace {

bool Within(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInput::InputFiles files;
    std::string_view text = FuzzInput::Text(data, size);
    Voice::Settings settings;
    Voice::LoadSettingsFile(files.Write("voice/voice.ini", text), settings);
    if (!Within(settings.ingain, 0, 4) || !Within(settings.outvol, 0, 3) || !Within(settings.vadthreshold, 0.005f, 0.5f)) {
        std::abort();
    }
    Voice::State().settings = settings;
    nlohmann::json page = nlohmann::json::parse(Voice::SettingsJson(), nullptr, false);
    if (FuzzInput::IsWellFormedUtf8(text) && !page.is_object()) std::abort();
    return 0;
}
