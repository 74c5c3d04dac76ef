// Voice frames from the server, as voice receives them: each input is a run of frames, each
// frame five bytes (speaker, flags, sequence, milliseconds since the frame before in tens, the
// packet's length) and its packet, fed to voice started afresh on the fake audio devices with a
// driven clock. Nothing may crash, and the list of who speaks stays "id:radio" entries.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/audio/audio_control.h"
#include "platform/win/clock.h"
#include "plugin/core/base/log.h"
#include "plugin/voice/settings.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"
#include "tests/fuzz/support/input_file.h"

namespace {

void CheckSpeakerList(std::string_view list) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        if (entry.size() < 3 || !(entry.ends_with(":0") || entry.ends_with(":1"))) std::abort();
        if (entry.substr(0, entry.size() - 2).find_first_not_of("0123456789") != std::string_view::npos) std::abort();
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const FuzzInput::InputFiles files;
    Vantorel::Log::SetSink([](Vantorel::Log::Level, std::string_view) {});
    Audio::UseBackend(Audio::Backend::Fake);
    Win::DriveSteadyClock();
    Voice::UseSettingsPath(files.WindowsPath("voice/voice.ini"));  // never written: no settings
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Voice::ResetState();
    Voice::Init();
    constexpr size_t kFrameHead = 5;
    while (size >= kFrameHead) {
        size_t length = std::min<size_t>(data[4], size - kFrameHead);
        Win::AdvanceSteadyClock(int64_t{data[3]} * 10'000'000);
        Voice::Receive(data[0], data[1], data[2], data + kFrameHead, length);
        data += kFrameHead + length;
        size -= kFrameHead + length;
    }
    CheckSpeakerList(Voice::Speakers());
    return 0;
}
