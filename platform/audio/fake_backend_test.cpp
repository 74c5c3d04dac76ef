/*
 * Drives the fake audio devices through the miniaudio calls and checks how they are listed,
 * chosen, opened, timed and fed. The fixture selects the fake backend and takes over the steady
 * clock before each test; the test then defines its devices, opens and starts one, and moves time
 * with Advance. Each period that falls due reaches OnData, which notes it in the Recorder named by
 * the device's pUserData. The tests compare that record with what the fake side took, was fed or
 * handed to a sink.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_control.h"
#include "platform/audio/miniaudio.h"
#include "platform/win/clock.h"

namespace {

using Audio::Fake::DeviceSpec;

// Equals the 10 ms period that Config asks for; at 48000 Hz one such period is 480 frames.
constexpr int64_t kPeriodNs = 10'000'000;

// What a device's callback saw and played.
struct Recorder {
    // The callback runs on the device's thread, so the test and the callback share the fields
    // below under this lock.
    std::mutex mutex;
    std::vector<float> captured;
    int playbackPeriods = 0;
    // Fills a whole playback period and then grows by one, so a sample tells which period it came
    // from: 1.0 in the first, 302.0 in the 302nd.
    float nextValue = 1;
};

void OnData(ma_device* device, void* output, const void* input, ma_uint32 frames) {
    auto* recorder = static_cast<Recorder*>(device->pUserData);
    std::lock_guard lock(recorder->mutex);
    if (input != nullptr) {
        const auto* samples = static_cast<const float*>(input);
        // The count is in frames, so the number of interleaved floats is frames times channels.
        recorder->captured.insert(recorder->captured.end(), samples, samples + frames * device->capture.channels);
    }
    if (output != nullptr) {
        auto* samples = static_cast<float*>(output);
        for (ma_uint32 i = 0; i < frames * device->playback.channels; ++i) samples[i] = recorder->nextValue;
        recorder->nextValue += 1;
        ++recorder->playbackPeriods;
    }
}

class FakeDevicesTest : public testing::Test {
protected:
    // The backend has to be chosen before a context is made, because ma_context_init reads the
    // choice once.
    void SetUp() override {
        Audio::UseBackend(Audio::Backend::Fake);
        Audio::Fake::Reset();
        Win::DriveSteadyClock();
    }
    void TearDown() override {
        // Only Open sets this flag; tests that make a local context close it themselves.
        if (contextOpen_) ma_context_uninit(&context_);
        Win::ReleaseSteadyClock();
        Audio::Fake::Reset();
    }

    // Opens a device of the test's context (made on first use) that reports to `recorder`.
    ma_result Open(ma_device& device, ma_device_type type, ma_uint32 channels, Recorder& recorder) {
        if (!contextOpen_) {
            // EXPECT rather than ASSERT, since a gtest ASSERT can only be used in a function that
            // returns void.
            EXPECT_EQ(ma_context_init(nullptr, 0, nullptr, &context_), MA_SUCCESS);
            contextOpen_ = true;
        }
        ma_device_config config = Config(type, channels, recorder);
        return ma_device_init(&context_, &config, &device);
    }

    // The devices are settled after the clock has moved, because the tests check the recorder
    // straight after this call.
    void Advance(int64_t ns) {
        Win::AdvanceSteadyClock(ns);
        Audio::Fake::Settle();
    }

    // Fills only the side that matches `type`, the one ma_device_init looks at. A null `id` leaves
    // the choice to the backend; any other must stay valid until the device is opened.
    static ma_device_config Config(ma_device_type type, ma_uint32 channels, Recorder& recorder,
                                   const ma_device_id* id = nullptr) {
        ma_device_config config = ma_device_config_init(type);
        config.sampleRate = 48000;
        config.periodSizeInMilliseconds = 10;
        config.dataCallback = &OnData;
        config.pUserData = &recorder;
        auto& side = type == ma_device_type_playback ? config.playback : config.capture;
        side.format = ma_format_f32;
        side.channels = channels;
        side.pDeviceID = id;
        return config;
    }

    ma_context context_{};
    bool contextOpen_ = false;

    static std::string NameOf(ma_device& device) {
        char name[256];
        // The fallback text equals no defined name, so a failed lookup shows up as a mismatch in
        // the caller's comparison.
        if (ma_device_get_name(&device, device.type, name, sizeof name, nullptr) != MA_SUCCESS) return "<no name>";
        return name;
    }
};

// A copy of one enumeration result, so the name and id can be used after the callback has
// returned.
struct Listed {
    ma_device_type type;
    std::string name;
    ma_device_id id;
    bool isDefault;
};

ma_bool32 Collect(ma_context*, ma_device_type type, const ma_device_info* info, void* user) {
    static_cast<std::vector<Listed>*>(user)->push_back({type, info->name, info->id, info->isDefault == MA_TRUE});
    // MA_TRUE keeps the enumeration going, so the vector receives the full list.
    return MA_TRUE;
}

// The definitions alternate between capture and playback, so the expected order shows both the
// grouping by type and the kept order within each group.
TEST_F(FakeDevicesTest, EnumerationListsPlaybackThenCaptureInDefinitionOrder) {
    Audio::Fake::DefineDevice({ma_device_type_capture, "Mic A"});
    Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers", true});
    Audio::Fake::DefineDevice({ma_device_type_capture, "Mic B", true});
    Audio::Fake::DefineDevice({ma_device_type_playback, "Headset"});
    ma_context context;
    // Asking for WASAPI still gives the fake devices: the list is not read, and the process-wide
    // choice decides.
    ma_backend wasapi[] = {ma_backend_wasapi};
    ASSERT_EQ(ma_context_init(wasapi, 1, nullptr, &context), MA_SUCCESS);
    std::vector<Listed> listed;
    ASSERT_EQ(ma_context_enumerate_devices(&context, &Collect, &listed), MA_SUCCESS);
    // An ASSERT, because the checks below index up to listed[3].
    ASSERT_EQ(listed.size(), 4u);
    std::vector<std::string> names;
    for (const Listed& entry : listed) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Speakers", "Headset", "Mic A", "Mic B"}));
    EXPECT_EQ(listed[0].type, ma_device_type_playback);
    EXPECT_EQ(listed[2].type, ma_device_type_capture);
    EXPECT_TRUE(listed[0].isDefault);
    EXPECT_FALSE(listed[2].isDefault);
    // Both are capture devices, and the id is what tells them apart when one is opened.
    EXPECT_NE(std::string(listed[2].id.custom), std::string(listed[3].id.custom));
    ma_context_uninit(&context);
}

TEST_F(FakeDevicesTest, OpeningPicksTheIdOrTheDefaultOrTheFirstOfItsType) {
    Audio::Fake::DefineDevice({ma_device_type_capture, "Mic A"});
    Audio::Fake::DefineDevice({ma_device_type_capture, "Mic B", true});
    Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers"});
    Audio::Fake::DefineDevice({ma_device_type_playback, "Headset"});
    ma_context context;
    ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_SUCCESS);
    std::vector<Listed> listed;
    ma_context_enumerate_devices(&context, &Collect, &listed);
    Recorder recorder;
    struct Case {
        ma_device_type type;
        const ma_device_id* id;
        std::string expected;
    };
    // Enumeration puts playback first, so listed holds Speakers, Headset, Mic A, Mic B at 0 to 3.
    // The cases point into that vector, which therefore must not change while they are in use.
    const std::vector<Case> cases = {
        {ma_device_type_capture, nullptr, "Mic B"},        // marked default
        {ma_device_type_capture, &listed[2].id, "Mic A"},  // by id
        {ma_device_type_playback, nullptr, "Speakers"},    // no default: the first
        {ma_device_type_playback, &listed[1].id, "Headset"},
    };
    for (const Case& c : cases) {
        ma_device device;
        ma_device_config config = Config(c.type, 1, recorder, c.id);
        ASSERT_EQ(ma_device_init(&context, &config, &device), MA_SUCCESS) << c.expected;
        EXPECT_EQ(NameOf(device), c.expected);
        ma_device_uninit(&device);
    }
    ma_context_uninit(&context);
}

// Each defined device fails at a different stage: on opening, on starting, or when asked for its
// name. The earlier stages of the same device still have to succeed.
TEST_F(FakeDevicesTest, FailuresHappenWhereTheDefinitionsSay) {
    Audio::Fake::DefineDevice({.type = ma_device_type_playback, .name = "Broken", .failOpen = true});
    Audio::Fake::DefineDevice({.type = ma_device_type_capture, .name = "Stuck", .failStart = true});
    Audio::Fake::DefineDevice({.type = ma_device_type_capture, .name = "Nameless", .isDefault = true, .failName = true});
    ma_context context;
    ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_SUCCESS);
    std::vector<Listed> listed;
    ma_context_enumerate_devices(&context, &Collect, &listed);
    Recorder recorder;
    ma_device device;
    // Broken is not marked default, but a null id reaches it as the only playback device.
    ma_device_config broken = Config(ma_device_type_playback, 2, recorder);
    EXPECT_EQ(ma_device_init(&context, &broken, &device), MA_FAILED_TO_OPEN_BACKEND_DEVICE);

    // Stuck needs its id, since Nameless is the default capture device. It is listed[1] because
    // the playback device Broken comes first.
    ma_device_config stuck = Config(ma_device_type_capture, 1, recorder, &listed[1].id);
    ASSERT_EQ(ma_device_init(&context, &stuck, &device), MA_SUCCESS);
    EXPECT_EQ(ma_device_start(&device), MA_FAILED_TO_START_BACKEND_DEVICE);
    // A failed start leaves the device open, so it still has to be closed.
    ma_device_uninit(&device);

    ma_device_config nameless = Config(ma_device_type_capture, 1, recorder);
    ASSERT_EQ(ma_device_init(&context, &nameless, &device), MA_SUCCESS);
    char name[16];
    EXPECT_NE(ma_device_get_name(&device, ma_device_type_capture, name, sizeof name, nullptr), MA_SUCCESS);
    ma_device_uninit(&device);
    ma_context_uninit(&context);

    Audio::Fake::Reset();
    ma_device_config none = Config(ma_device_type_playback, 2, recorder);
    ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_SUCCESS);
    EXPECT_EQ(ma_device_init(&context, &none, &device), MA_NO_DEVICE) << "no device defined at all";
    ma_context_uninit(&context);
    Audio::Fake::FailContextInit(true);
    // No uninit follows: a failed init leaves the context without backend state to free.
    EXPECT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_FAILED_TO_INIT_BACKEND);
}

TEST_F(FakeDevicesTest, AStartedDeviceDeliversOnePeriodPerTenMillisecondsOfTheClock) {
    Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers"});
    Recorder recorder;
    ma_device device;
    ASSERT_EQ(Open(device, ma_device_type_playback, 2, recorder), MA_SUCCESS);
    // Time that passes before the start must not be made up afterwards.
    Advance(5 * kPeriodNs);
    EXPECT_EQ(recorder.playbackPeriods, 0) << "nothing before the start";
    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    struct Step {
        int64_t advance;
        int periods;
    };
    // The steps add up on one clock: 1 ns short of 10 ms gives 0 periods, the missing 1 ns gives
    // 1, half a period changes nothing, the other half gives 2, and 300 more in a single jump give
    // 302.
    for (Step step : {Step{kPeriodNs - 1, 0}, Step{1, 1}, Step{kPeriodNs / 2, 1}, Step{kPeriodNs / 2, 2},
                      Step{300 * kPeriodNs, 302}}) {
        Advance(step.advance);
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.playbackPeriods, step.periods) << "after " << step.advance << " ns more";
    }
    std::vector<float> played = Audio::Fake::TakePlayback("Speakers");
    // 302 periods of 480 frames with 2 channels make 289,920 samples.
    ASSERT_EQ(played.size(), 302u * 480 * 2);
    EXPECT_EQ(played.front(), 1.0f);
    EXPECT_EQ(played.back(), 302.0f);
    ASSERT_EQ(ma_device_stop(&device), MA_SUCCESS);
    Advance(10 * kPeriodNs);
    EXPECT_EQ(recorder.playbackPeriods, 302) << "a stopped device is quiet";
    // Stopping does not close the device; it leaves this list only after ma_device_uninit.
    EXPECT_EQ(Audio::Fake::OpenDevices(), (std::vector<std::string>{"Speakers"}));
    ma_device_uninit(&device);
    EXPECT_TRUE(Audio::Fake::OpenDevices().empty());
}

TEST_F(FakeDevicesTest, CaptureDeliversTheFeedThenTheSourceThenSilence) {
    Audio::Fake::DefineDevice({ma_device_type_capture, "Mic"});
    Recorder recorder;
    ma_device device;
    ASSERT_EQ(Open(device, ma_device_type_capture, 1, recorder), MA_SUCCESS);
    // 700 mono samples cover the first period of 480 and 220 samples of the second, so the feed
    // runs out in the middle of a period.
    std::vector<float> fed(700, 0.5f);
    Audio::Fake::FeedCapture("Mic", fed);
    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    Advance(2 * kPeriodNs);
    {
        // The block releases the lock before the next Advance, whose callback needs it.
        std::lock_guard lock(recorder.mutex);
        ASSERT_EQ(recorder.captured.size(), 960u);
        EXPECT_EQ(recorder.captured[699], 0.5f);
        EXPECT_EQ(recorder.captured[700], 0.0f) << "silence after the feed";
    }
    int calls = 0;
    Audio::Fake::SetCaptureSource("Mic", [&calls](float* samples, uint32_t frames, uint32_t channels) {
        ++calls;
        for (uint32_t i = 0; i < frames * channels; ++i) samples[i] = -0.25f;
    });
    // The feed goes first although a source is set: of the third period, samples 960 to 1059 come
    // from the feed and the remaining 380 from the source.
    Audio::Fake::FeedCapture("Mic", std::vector<float>(100, 0.75f));
    Advance(kPeriodNs);
    // Closed before the lock is taken: closing waits for a running callback, and that callback may
    // itself be waiting for the recorder's mutex.
    ma_device_uninit(&device);
    std::lock_guard lock(recorder.mutex);
    ASSERT_EQ(recorder.captured.size(), 1440u);
    EXPECT_EQ(recorder.captured[960], 0.75f);
    EXPECT_EQ(recorder.captured[1059], 0.75f);
    EXPECT_EQ(recorder.captured[1060], -0.25f) << "the source fills what the feed left";
    EXPECT_EQ(calls, 1);
}

// A sink diverts the samples: it receives all 3 periods of 960 floats (480 frames, 2 channels),
// and TakePlayback finds nothing kept.
TEST_F(FakeDevicesTest, APlaybackSinkGetsThePeriodsInPlaceOfTheRecord) {
    Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers"});
    std::vector<float> sunk;
    Audio::Fake::SetPlaybackSink("Speakers", [&sunk](const float* samples, uint32_t frames, uint32_t channels) {
        sunk.insert(sunk.end(), samples, samples + frames * channels);
    });
    Recorder recorder;
    ma_device device;
    ASSERT_EQ(Open(device, ma_device_type_playback, 2, recorder), MA_SUCCESS);
    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    Advance(3 * kPeriodNs);
    // The sink writes to `sunk` without a lock, so the device is closed before the test reads it.
    ma_device_uninit(&device);
    EXPECT_EQ(sunk.size(), 3u * 960);
    EXPECT_EQ(sunk.back(), 3.0f);
    EXPECT_TRUE(Audio::Fake::TakePlayback("Speakers").empty());
}

}  // namespace
