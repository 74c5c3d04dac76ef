#pragma once
// Voice on the fake audio devices, with the steady clock driven by the test: a tick moves the
// clock, lets the devices deliver what is due and runs the voice step, as the game's frame does.
// voice.ini lives in a temporary folder; the plug-in's log lines are recorded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_control.h"
#include "platform/win/clock.h"
#include "platform/win/key_state.h"
#include "platform/win/paths.h"
#include "plugin/core/base/log.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"

namespace VoiceTesting {

struct SentFrame {
    uint8_t radio;
    uint8_t sequence;
    std::vector<uint8_t> packet;
};

// A sine of `frequency` Hz at `amplitude`, continuing its phase across calls.
class Sine {
public:
    Sine(double frequency, float amplitude) : frequency_(frequency), amplitude_(amplitude) {}
    void Fill(float* samples, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            samples[i] = amplitude_ * static_cast<float>(std::sin(2 * std::numbers::pi * frequency_ * n_++ / 48000));
        }
    }
    std::vector<float> Take(size_t count) {
        std::vector<float> samples(count);
        Fill(samples.data(), static_cast<uint32_t>(count));
        return samples;
    }

private:
    double frequency_;
    float amplitude_;
    uint64_t n_ = 0;
};

class VoiceTest : public testing::Test {
protected:
    void SetUp() override {
        Voice::ResetState();
        Audio::UseBackend(Audio::Backend::Fake);
        Audio::Fake::Reset();
        Win::ResetKeys();
        Win::DriveSteadyClock();
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-voice-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        Voice::UseSettingsPath(Win::ToWindowsPath(IniFile()));
        Vantorel::Log::SetSink([this](Vantorel::Log::Level, std::string_view line) { log_.emplace_back(line); });
    }

    void TearDown() override {
        Voice::ResetState();
        Vantorel::Log::SetSink({});
        Voice::UseSettingsPath("");
        Win::ReleaseSteadyClock();
        Win::ResetKeys();
        Audio::Fake::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path IniFile() const { return folder_ / "voice.ini"; }

    void WriteIni(const std::string& text) const { std::ofstream(IniFile(), std::ios::binary) << text; }

    std::string ReadIni() const {
        std::ifstream in(IniFile(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // A microphone and speakers, both the system defaults.
    static void DefineDevices() {
        Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers", true});
        Audio::Fake::DefineDevice({ma_device_type_capture, "Microphone", true});
    }

    // The microphone hears this sine from now on.
    void Speak(double frequency, float amplitude) {
        auto sine = std::make_shared<Sine>(frequency, amplitude);
        Audio::Fake::SetCaptureSource("Microphone", [sine](float* samples, uint32_t frames, uint32_t) {
            sine->Fill(samples, frames);
        });
    }

    void Silence() { Audio::Fake::SetCaptureSource("Microphone", nullptr); }

    static void Advance(double seconds) {
        Win::AdvanceSteadyClock(std::llround(seconds * 1e9));
        Audio::Fake::Settle();
    }

    // One game frame of `dt` seconds: the clock, the devices, the voice step and the placing of
    // the speakers around a listener at the origin facing +y.
    void Tick(float dt = 0.02f) {
        Advance(dt);
        Voice::Tick(dt, [this](uint8_t radio, uint8_t sequence, const uint8_t* bytes, size_t length) {
            sent_.push_back({radio, sequence, std::vector<uint8_t>(bytes, bytes + length)});
        });
        Voice::UpdatePositions({0, 0, 0}, 0, [this](uint64_t id, Voice::Vec& at) {
            auto found = positions_.find(id);
            if (found == positions_.end()) return false;
            at = found->second;
            return true;
        });
    }

    // Ticks and returns how many frames were sent meanwhile.
    size_t TickFor(double seconds, float dt = 0.02f) {
        size_t before = sent_.size();
        for (int i = 0; i < std::lround(seconds / dt); ++i) Tick(dt);
        return sent_.size() - before;
    }

    bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    size_t CountLogged(const std::string& line) const { return std::count(log_.begin(), log_.end(), line); }

    std::filesystem::path folder_;
    std::vector<std::string> log_;
    std::vector<SentFrame> sent_;
    std::map<uint64_t, Voice::Vec> positions_;
};

// Opus packets of a sine, 20 ms each, as a talker's encoder makes them.
inline std::vector<std::vector<uint8_t>> EncodeSine(size_t frames, double frequency = 300, float amplitude = 0.4f) {
    Voice::Encoder encoder = Voice::MakeEncoder();
    Sine sine(frequency, amplitude);
    std::vector<std::vector<uint8_t>> packets;
    for (size_t i = 0; i < frames; ++i) {
        std::vector<float> samples = sine.Take(Voice::kFrameSamples);
        uint8_t packet[Voice::kMaxPacketBytes];
        int length = opus_encode_float(encoder.get(), samples.data(), Voice::kFrameSamples, packet,
                                       Voice::kMaxPacketBytes);
        packets.emplace_back(packet, packet + std::max(length, 0));
    }
    return packets;
}

inline double Rms(const std::vector<float>& samples, size_t first, size_t step) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = first; i < samples.size(); i += step, ++count) sum += double(samples[i]) * samples[i];
    return count == 0 ? 0 : std::sqrt(sum / count);
}

}  // namespace VoiceTesting
