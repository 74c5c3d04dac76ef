// Voice's hot paths: one 20 ms frame through the encoder and a decoder (the budget is 400 us, 2 %
// of a core), the playback callback mixing 16 speakers for one 10 ms period, and the delay from
// the microphone to the speakers without the network, measured on the fake devices in game time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "platform/audio/audio_control.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "plugin/core/base/log.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"

namespace {

std::vector<float> Sine(size_t count, double frequency) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * frequency * i / 48000));
    }
    return samples;
}

void OpusFrameEncodeAndDecode(benchmark::State& state) {
    Voice::Encoder encoder = Voice::MakeEncoder();
    Voice::Decoder decoder = Voice::MakeDecoder();
    std::vector<float> speech = Sine(48000, 220);
    std::vector<float> decoded(Voice::kMaxDecodedSamples);
    size_t frame = 0;
    for (auto _ : state) {
        const float* samples = speech.data() + (frame++ % 50) * Voice::kFrameSamples;
        unsigned char packet[Voice::kMaxPacketBytes];
        int length = opus_encode_float(encoder.get(), samples, Voice::kFrameSamples, packet, Voice::kMaxPacketBytes);
        int count = opus_decode_float(decoder.get(), packet, length, decoded.data(), Voice::kMaxDecodedSamples, 0);
        benchmark::DoNotOptimize(count);
    }
    state.counters["budget_us"] = 400;
}
BENCHMARK(OpusFrameEncodeAndDecode)->Unit(benchmark::kMicrosecond);

void PlaybackMixOf16Speakers(benchmark::State& state) {
    Voice::VoiceState& voice = Voice::State();
    std::vector<float> queued = Sine(480, 300);
    std::vector<float> output(960);
    for (uint64_t id = 1; id <= 16; ++id) {
        Voice::Speaker& speaker = voice.speakers[id];
        speaker.playing = true;
        speaker.targetLeft = 0.4f;
        speaker.targetRight = 0.9f;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& [id, speaker] : voice.speakers) speaker.queue.Push(queued.data(), queued.size());
        state.ResumeTiming();
        Voice::PlaybackCallback(nullptr, output.data(), nullptr, 480);
        benchmark::DoNotOptimize(output.data());
    }
    voice.speakers.clear();
}
BENCHMARK(PlaybackMixOf16Speakers)->Unit(benchmark::kMicrosecond);

// The self-test path is the whole pipeline but the network: the microphone's period, the 20 ms
// frame, the game's tick (60 frames a second), encoding, decoding, the 60 ms start buffer and the
// speakers' period. A tone starts at a known moment; the delay is until the speakers play it.
void MouthToEarWithoutTheNetwork(benchmark::State& state) {
    Vantorel::Log::SetSink([](Vantorel::Log::Level, std::string_view) {});
    std::filesystem::path ini = std::filesystem::temp_directory_path() / ("vantorel-bench-voice-" + std::to_string(getpid()) + ".ini");
    Voice::UseSettingsPath(Win::ToWindowsPath(ini));
    Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers", true});
    Audio::Fake::DefineDevice({ma_device_type_capture, "Microphone", true});
    double delayMs = 0;
    for (auto _ : state) {
        Win::DriveSteadyClock();
        const int64_t onset = Win::SteadyClockNs() + 200'000'000 + 3'000'000;  // inside a capture period
        auto phase = std::make_shared<uint64_t>(0);
        Audio::Fake::SetCaptureSource("Microphone", [onset, phase](float* samples, uint32_t frames, uint32_t) {
            int64_t periodStart = Win::SteadyClockNs() - 10'000'000;
            for (uint32_t i = 0; i < frames; ++i) {
                int64_t at = periodStart + int64_t{i} * 1'000'000'000 / 48000;
                samples[i] = at < onset ? 0.0f : static_cast<float>(0.3 * std::sin((*phase)++ * 0.0575));
            }
        });
        auto heardAt = std::make_shared<int64_t>(0);
        Audio::Fake::SetPlaybackSink("Speakers", [heardAt](const float* samples, uint32_t frames, uint32_t channels) {
            if (*heardAt != 0) return;
            for (uint32_t i = 0; i < frames * channels; ++i) {
                if (std::abs(samples[i]) > 0.01f) {
                    // The device plays the period it was handed over the next 10 ms.
                    *heardAt = Win::SteadyClockNs() + int64_t{i / channels} * 1'000'000'000 / 48000;
                    return;
                }
            }
        });
        Voice::Init();
        Voice::SetSelfTest(true);
        const float dt = 1.0f / 60;
        for (int frame = 0; frame < 120 && *heardAt == 0; ++frame) {
            Win::AdvanceSteadyClock(std::llround(dt * 1e9));
            Audio::Fake::Settle();
            Voice::Tick(dt, [](uint8_t, uint8_t, const uint8_t*, size_t) {});
            Voice::UpdatePositions({0, 0, 0}, 0, [](uint64_t, Voice::Vec&) { return false; });
        }
        delayMs = static_cast<double>(*heardAt - onset) / 1e6;
        Voice::ResetState();
        Win::ReleaseSteadyClock();
    }
    state.counters["mouth_to_ear_ms"] = delayMs;
    Audio::Fake::Reset();
    std::filesystem::remove(ini);
}
BENCHMARK(MouthToEarWithoutTheNetwork)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
