// SDL2 audio through its disk driver, which reads capture from one file and writes playback to
// another in real time: what enters the capture file reaches the capture callback, and what the
// playback callback produces lands in the output file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/audio/audio_control.h"
#include "platform/audio/miniaudio.h"

namespace {

namespace fs = std::filesystem;

// The audio callback fills these fields while the test body waits on them, so mutex guards
// captured and playedFrames, and changed is signalled after an update.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<float> captured;
    uint64_t playedFrames = 0;

    // True once `done` holds (under the lock); false when 20 s pass first.
    bool WaitFor(const std::function<bool()>& done) {
        // The wait tests done before it first sleeps, so an earlier signal is not missed. It runs
        // done with the mutex held: done reads the fields directly and must not lock again.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), done);
    }
};

// Serves both tests and tells the direction by input, which is null when the device only plays.
// Config puts the fixture's Seen in pUserData.
void OnData(ma_device* device, void* output, const void* input, ma_uint32 frames) {
    auto* seen = static_cast<Seen*>(device->pUserData);
    if (input != nullptr) {
        const auto* samples = static_cast<const float*>(input);
        {
            std::lock_guard lock(seen->mutex);
            // One float per frame, which fits the mono device of the capture test; stereo input
            // would need samples + 2 * frames.
            seen->captured.insert(seen->captured.end(), samples, samples + frames);
        }
        seen->changed.notify_all();
        return;
    }
    // A ramp that continues across periods: frame n carries n / 1e6 on the left, -n / 1e6 right.
    auto* samples = static_cast<float*>(output);
    std::lock_guard lock(seen->mutex);
    // With periods of 480 frames the second call starts at frame 480, so its first left sample is
    // 0.00048.
    uint64_t first = seen->playedFrames;
    for (ma_uint32 i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<float>(first + i) / 1e6f;
        samples[2 * i + 1] = -static_cast<float>(first + i) / 1e6f;
    }
    seen->playedFrames += frames;
    seen->changed.notify_all();
}

class SdlDiskTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so pattern must be writable and holds the real
        // folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "vantorel-sdl-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // SDL reads these variables when its audio driver starts, so they are set before a device
        // is opened. The final 1 overwrites, which gives a later test in the same process its own
        // paths.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", (folder_ / "in.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (folder_ / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);  // periods as fast as the test reads them
        Audio::UseBackend(Audio::Backend::Sdl);
    }
    void TearDown() override {
        Audio::UseBackend(Audio::Backend::Fake);
        std::error_code ignored;
        // The error_code overload reports failure without throwing, so a folder that cannot be
        // removed does not fail the test.
        fs::remove_all(folder_, ignored);
    }

    // 48000 Hz and 10 ms make periods of 480 frames. side refers into config, so format and
    // channels land in the half that matches the direction.
    ma_device_config Config(ma_device_type type, ma_uint32 channels) {
        ma_device_config config = ma_device_config_init(type);
        config.sampleRate = 48000;
        config.periodSizeInMilliseconds = 10;
        config.dataCallback = &OnData;
        config.pUserData = &seen_;
        auto& side = type == ma_device_type_playback ? config.playback : config.capture;
        side.format = ma_format_f32;
        side.channels = channels;
        return config;
    }

    fs::path folder_;
    Seen seen_;
};

TEST_F(SdlDiskTest, ToneFileReachesTheCaptureCallback) {
    std::vector<float> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / 48000.0f);
    // The temporary stream closes at the end of this statement, so the whole tone is in the file
    // before the device opens it.
    std::ofstream(folder_ / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * sizeof(float)));
    ma_context context;
    ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_SUCCESS);
    ma_device device;
    ma_device_config config = Config(ma_device_type_capture, 1);
    ASSERT_EQ(ma_device_init(&context, &config, &device), MA_SUCCESS);
    char name[256];
    EXPECT_EQ(ma_device_get_name(&device, ma_device_type_capture, name, sizeof name, nullptr), MA_SUCCESS);
    EXPECT_EQ(std::string(name), "SDL disk default");
    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    // 4800 + 480 = 5280 samples, one period more than the tone, so the silent sample at index 4800
    // exists.
    ASSERT_TRUE(seen_.WaitFor([&] { return seen_.captured.size() >= tone.size() + 480; }));
    // The device is taken down before its context, and before the results are read, so no callback
    // still appends to them.
    ma_device_uninit(&device);
    ma_context_uninit(&context);
    std::lock_guard lock(seen_.mutex);
    for (size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(seen_.captured[i], tone[i]) << "sample " << i;
    EXPECT_EQ(seen_.captured[tone.size()], 0.0f) << "silence after the file's end";
}

TEST_F(SdlDiskTest, WhatThePlaybackCallbackMixesLandsInTheOutputFile) {
    ma_context context;
    ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_SUCCESS);
    ma_device device;
    ma_device_config config = Config(ma_device_type_playback, 2);
    ASSERT_EQ(ma_device_init(&context, &config, &device), MA_SUCCESS);
    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    ASSERT_TRUE(seen_.WaitFor([this] { return seen_.playedFrames >= 4800; }));
    ma_device_uninit(&device);
    ma_context_uninit(&context);
    std::ifstream in(folder_ / "out.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The division drops an incomplete float at the end of the file.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    // SDL may write silent periods before the device is unpaused; the mix starts at the ramp.
    auto first = std::find(samples.begin(), samples.end(), 1e-6f);
    ASSERT_NE(first, samples.end());
    // If 960 silent floats come first, frame 1 of the ramp is found at index 962 and start becomes
    // 960.
    size_t start = static_cast<size_t>(first - samples.begin()) - 2;  // frame 0 is 0 on both sides
    ASSERT_GE(samples.size() - start, 4800u * 2);
    for (size_t frame = 0; frame < 4800; ++frame) {
        // Exact equality works because OnData computes its samples with the same float expression
        // and the file holds them unconverted.
        ASSERT_EQ(samples[start + 2 * frame], static_cast<float>(frame) / 1e6f) << "left of frame " << frame;
        ASSERT_EQ(samples[start + 2 * frame + 1], -static_cast<float>(frame) / 1e6f) << "right of frame " << frame;
    }
}

}  // namespace
