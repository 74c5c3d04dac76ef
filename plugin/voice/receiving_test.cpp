// Voice's receiving side: sequences, bursts and losses, the speaker table and its limits, the
// positional gains, and the playback mix.
#include "plugin/voice/positions.h"
#include "plugin/voice/test_fixture.h"

namespace {

using VoiceTesting::EncodeSine;
using VoiceTesting::VoiceTest;

// Voice running without an output device, so that nothing drains the queues.
class VoiceReceivingTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        Voice::Init();
        packets_ = EncodeSine(8);
    }

    // The default flags 0 mean a placed voice without radio; bit 1 marks radio and bit 2 a voice
    // without a place.
    void Receive(uint64_t speaker, uint8_t sequence, size_t packet = 0, uint8_t flags = 0) {
        Voice::Receive(speaker, flags, sequence, packets_[packet].data(), packets_[packet].size());
    }

    // Looks up with find, because operator[] would add the speaker it asks about. It takes the
    // voice lock itself, so a test must not hold that lock when calling it.
    static size_t Queued(uint64_t speaker) {
        std::lock_guard lock(Voice::State().lock);
        auto found = Voice::State().speakers.find(speaker);
        return found == Voice::State().speakers.end() ? 0 : found->second.queue.Size();
    }

    static uint64_t Lost() { return Voice::State().lost; }
    static uint64_t Received() { return Voice::State().received; }

    std::vector<std::vector<uint8_t>> packets_;
};

TEST_F(VoiceReceivingTest, SequencesDecideBetweenConcealmentLateDropsAndNewBursts) {
    struct Case {
        const char* what;
        int first;
        int second;
        double pause;
        uint64_t lost;
        uint64_t received;
        size_t queued;  // frames of 960 samples
    };
    // The gap is second - first - 1 in 8 bits. 255 then 1 gives 1, so one frame is rebuilt; 200
    // then 74 gives 129, above 128 and dropped as late; 200 then 73 gives 128, which is still
    // decoded; 10 then 15 gives 4, one more than concealment covers.
    const Case cases[] = {
        {"in order", 7, 8, 0.02, 0, 2, 2},
        {"255 then 1: frame 0 rebuilt from the error correction", 255, 1, 0.04, 1, 2, 3},
        {"255 then 2: one concealed frame, then the rebuilt one", 255, 2, 0.06, 2, 2, 4},
        {"the same sequence again", 255, 255, 0.02, 0, 1, 1},
        {"126 older", 200, 74, 0.02, 0, 1, 1},
        {"127 older: a large gap, decoded", 200, 73, 0.02, 0, 2, 2},
        {"4 missing: decoded without concealment", 10, 15, 0.1, 0, 2, 2},
        {"a gap after a 0.6 s pause: a new burst", 10, 12, 0.6, 0, 2, 2},
    };
    uint64_t speaker = 100;
    for (const Case& c : cases) {
        // A new speaker per case starts with no sequence, queue or decoder history from the case
        // before.
        ++speaker;
        // The counters run on across the cases, so each case compares differences.
        uint64_t lost = Lost();
        uint64_t received = Received();
        Receive(speaker, static_cast<uint8_t>(c.first), 0);
        Advance(c.pause);
        Receive(speaker, static_cast<uint8_t>(c.second), 1);
        EXPECT_EQ(Lost() - lost, c.lost) << c.what;
        EXPECT_EQ(Received() - received, c.received) << c.what;
        EXPECT_EQ(Queued(speaker), c.queued * 960) << c.what;
    }
}

TEST_F(VoiceReceivingTest, ANewBurstStartsWithAFreshRadioFilter) {
    // What the speaker's decoder makes of the second packet after a pause, filtered afresh.
    Voice::Decoder reference = Voice::MakeDecoder();
    float first[960];
    float second[960];
    ASSERT_EQ(opus_decode_float(reference.get(), packets_[0].data(), packets_[0].size(), first, 960, 0), 960);
    ASSERT_EQ(opus_decode_float(reference.get(), packets_[1].data(), packets_[1].size(), second, 960, 0), 960);
    Voice::RadioFilterState fresh{};
    // This also leaves `fresh` as the filter memory after exactly one frame, which the last check
    // compares with the speaker's.
    Voice::RadioFilter(fresh, second, 960);

    Receive(9, 0, 0, 1);
    // 0.6 s is past the 0.5 s burst gap, so the filter memory is cleared; the decoder is kept,
    // which is why the reference decodes both packets in turn.
    Advance(0.6);
    Receive(9, 1, 1, 1);
    std::lock_guard lock(Voice::State().lock);
    Voice::SampleQueue& queue = Voice::State().speakers[9].queue;
    ASSERT_EQ(queue.Size(), 1920u);
    // Skips the first burst's frame; only the second one shows whether the filter was reset.
    for (int i = 0; i < 960; ++i) queue.Pop();
    for (int i = 0; i < 960; ++i) ASSERT_FLOAT_EQ(queue.Pop(), second[i]) << "sample " << i;
    EXPECT_EQ(Voice::State().speakers[9].filter, fresh);
}

TEST_F(VoiceReceivingTest, FramesOfAWrongSizeOrBeforeVoiceRunsAreIgnored) {
    // One byte over the limit of 400; the second call tests the lower end with length 0. Both
    // return before a speaker entry is made, hence speakers=0.
    std::vector<uint8_t> tooLong(401, 0x55);
    Voice::Receive(3, 0, 0, tooLong.data(), tooLong.size());
    Voice::Receive(3, 0, 0, tooLong.data(), 0);
    EXPECT_EQ(Voice::Status(), "out=0 mic=0 sent=0 recv=0 lost=0 speakers=0 loop=0");
    Voice::Shutdown();
    // A valid packet this time, refused only because voice is no longer running.
    Receive(3, 0);
    EXPECT_EQ(Received(), 0u);
}

TEST_F(VoiceReceivingTest, SpeakersAreListedFor035SecondsAndForgottenAfter20) {
    Receive(42, 0, 0, 0);
    Receive(43, 0, 0, 1);
    std::string listed = Voice::Speakers();
    // The list follows the speaker table's own order, so either order passes.
    EXPECT_TRUE(listed == "42:0,43:1" || listed == "43:1,42:0") << listed;
    Advance(0.34);
    EXPECT_NE(Voice::Speakers(), "");
    // Now 0.36 s after the frames, past the 0.35 s window.
    Advance(0.02);
    EXPECT_EQ(Voice::Speakers(), "");
    // 19.86 s after the frames: the small tick below stays under the 20 s lifetime, the one after
    // it goes beyond.
    Advance(19.5);
    Tick(0.01f);
    EXPECT_NE(Voice::Status().find("speakers=2"), std::string::npos) << "20 s after the last frame: still known";
    Tick(0.2f);
    EXPECT_NE(Voice::Status().find("speakers=0"), std::string::npos);
}

TEST_F(VoiceReceivingTest, VoicesWithoutAPlaceKeepTheirOwnDecoderButAreListedAsZero) {
    // Two such talkers interleaved: each keeps its own sequence, so nothing counts as lost.
    for (uint8_t sequence = 0; sequence < 6; ++sequence) {
        Receive(5, sequence, sequence, 2);
        // Sequences far apart expose a shared entry: 1 arriving after 100 would give a gap of 156
        // and be dropped as late, leaving fewer than 12 received.
        Receive(6, static_cast<uint8_t>(100 + sequence), sequence, 2);
        Advance(0.02);
    }
    EXPECT_EQ(Lost(), 0u);
    EXPECT_EQ(Received(), 12u);
    EXPECT_EQ(Queued(5), 6u * 960);
    EXPECT_EQ(Queued(0), 0u) << "the local echo's speaker 0 stays apart";
    // Both entries are listed, each under the id 0.
    EXPECT_EQ(Voice::Speakers(), "0:0,0:0");
}

TEST_F(VoiceReceivingTest, TheSpeakerTableHoldsAtMost64) {
    for (uint64_t id = 1; id <= 64; ++id) Receive(id, 0);
    Receive(65, 0);
    Receive(66, 0);
    // A speaker already in the table is still heard while it is full: 64 first frames and this one
    // make recv=65.
    Receive(3, 1);
    EXPECT_NE(Voice::Status().find("recv=65 lost=0 speakers=64"), std::string::npos) << Voice::Status();
    // Two speakers were turned away but one warning is logged, since the flag set by the first is
    // cleared only when a speaker is added.
    EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                            [](const std::string& l) { return l.find("further speakers are dropped") != l.npos; }),
              1);
}

TEST(VoicePositionalGain, FollowsDistanceSideAndBehind) {
    const double front = 0.99702;  // sqrt(0.5) x 1.41
    struct Case {
        const char* what;
        Voice::Vec speaker;
        float yaw;
        double left;
        double right;
    };
    const double cos30 = std::cos(3.14159265 / 6);
    const double sin30 = std::sin(3.14159265 / 6);
    // 0.49827 is the distance gain at 10 m, (1 - 7.5 / 25.5) squared. 0.446 and 1.338 are the ears
    // at full pan, sqrt(0.1) and sqrt(0.9) times 1.41. At 2 m the pan is 0.5, scaled to 0.4, which
    // gives sqrt(0.3) and sqrt(0.7).
    const Case cases[] = {
        {"2.5 m ahead", {0, 2.5f, 0}, 0, 1 * front, 1 * front},
        {"1 m below", {0, 0, -1}, 0, front, front},
        {"10 m ahead", {0, 10, 0}, 0, 0.49827 * front, 0.49827 * front},
        {"15.25 m ahead", {0, 15.25f, 0}, 0, 0.25 * front, 0.25 * front},
        {"28 m ahead", {0, 28, 0}, 0, 0, 0},
        {"40 m ahead", {0, 40, 0}, 0, 0, 0},
        {"10 m to the right", {10, 0, 0}, 0, 0.446 * 0.49827, 1.338 * 0.49827},
        {"10 m to the left", {-10, 0, 0}, 0, 1.338 * 0.49827, 0.446 * 0.49827},
        {"10 m ahead of a listener turned by 30", {float(-10 * sin30), float(10 * cos30), 0}, 30,
         0.49827 * front, 0.49827 * front},
        {"10 m behind a listener turned by 30", {float(10 * sin30), float(-10 * cos30), 0}, 30,
         0.85 * 0.49827 * front, 0.85 * 0.49827 * front},
        {"10 m behind", {0, -10, 0}, 0, 0.85 * 0.49827 * front, 0.85 * 0.49827 * front},
        {"2 m to the right: panned by half", {2, 0, 0}, 0, std::sqrt(0.3) * 1.41, std::sqrt(0.7) * 1.41},
    };
    for (const Case& c : cases) {
        Voice::StereoGain gain = Voice::PositionalGain({0, 0, 0}, c.yaw, c.speaker);
        // The tolerance covers the rounded factors in the table.
        EXPECT_NEAR(gain.left, c.left, 0.002) << c.what;
        EXPECT_NEAR(gain.right, c.right, 0.002) << c.what;
    }
}

TEST_F(VoiceReceivingTest, RadioAndPlacelessVoicesGetFixedLevelsAndUnknownPlacesSilence) {
    positions_[1] = {10, 0, 0};
    Receive(1, 0, 0, 0);  // placed
    Receive(2, 0, 0, 0);  // not found
    Receive(3, 0, 0, 1);  // radio, wherever it is
    // Were this place used, the radio voice would get about 0.222 left and 0.667 right instead of
    // equal levels.
    positions_[3] = {10, 0, 0};
    Receive(4, 0, 0, 2);  // no place
    // Runs the position pass that sets the targets checked below.
    Tick(0.001f);
    std::lock_guard lock(Voice::State().lock);
    auto& speakers = Voice::State().speakers;
    // 10 m to the right: full pan times the distance gain.
    EXPECT_NEAR(speakers[1].targetRight, 1.338 * 0.49827, 0.002);
    EXPECT_EQ(speakers[2].targetLeft, 0.0f);
    EXPECT_EQ(speakers[2].targetRight, 0.0f);
    EXPECT_NEAR(speakers[3].targetLeft, 0.85 * 0.99702, 0.001);
    EXPECT_NEAR(speakers[3].targetRight, 0.85 * 0.99702, 0.001);
    EXPECT_NEAR(speakers[4].targetLeft, 0.9 * 0.99702, 0.001);
    EXPECT_NEAR(speakers[4].targetRight, 0.9 * 0.99702, 0.001);
}

// Fills the queues directly and calls the playback callback by hand, so the mix is tested without
// decoder or device.
class VoicePlaybackTest : public VoiceReceivingTest {
protected:
    // A speaker with `queued` samples of `value` and these gains.
    static void Put(uint64_t id, size_t queued, float value, float current, float target) {
        std::lock_guard lock(Voice::State().lock);
        Voice::Speaker& speaker = Voice::State().speakers[id];
        std::vector<float> samples(queued, value);
        // Appends, so a second Put for the same speaker adds to its queue but overwrites its
        // gains.
        speaker.queue.Push(samples.data(), samples.size());
        speaker.currentLeft = speaker.currentRight = current;
        speaker.targetLeft = speaker.targetRight = target;
    }

    static std::vector<float> Play(uint32_t frames = 480) {
        // 9 lies outside the clamped range, so a sample the callback failed to write would show.
        std::vector<float> output(2 * frames, 9.0f);
        Voice::PlaybackCallback(nullptr, output.data(), nullptr, frames);
        return output;
    }
};

TEST_F(VoicePlaybackTest, ASpeakerWaitsFor60MsThenPlaysUntilItsQueueRunsDry) {
    Voice::State().outvol = 1;
    // One sample short of 60 ms, which is 2880 samples at 48 kHz.
    Put(1, 2879, 0.5f, 1, 1);
    EXPECT_EQ(Play(), std::vector<float>(960, 0.0f)) << "2879 samples: still waiting";
    Put(1, 1, 0.5f, 1, 1);
    std::vector<float> played;
    // Six periods of 480 frames use up the 2880 samples and the seventh gets silence; each frame
    // counts twice, once per channel.
    for (int period = 0; period < 7; ++period) {
        std::vector<float> out = Play();
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_EQ(std::count(played.begin(), played.end(), 0.5f), 2 * 2880);
    EXPECT_EQ(std::count(played.begin(), played.end(), 0.0f), 2 * 480) << "the seventh period finds the queue dry";
    // 2000 samples would cover four periods, but the dry queue has put the speaker back to waiting
    // for 2880.
    Put(1, 2000, 0.5f, 1, 1);
    EXPECT_EQ(Play(), std::vector<float>(960, 0.0f)) << "waiting for 60 ms again";
}

TEST_F(VoicePlaybackTest, QueuesHoldTheNewest300Ms) {
    Voice::State().outvol = 1;
    Put(1, 14400, 0.1f, 1, 1);
    // The queue is already full at 14400, so these 480 samples push out the oldest 480; the front
    // is still 0.1.
    Put(1, 480, 0.2f, 1, 1);
    EXPECT_EQ(Queued(1), 14400u);
    std::vector<float> out = Play();
    EXPECT_FLOAT_EQ(out[0], 0.1f);
    // A single push larger than the queue is cut to the same size.
    Put(2, 20000, 0.0f, 0, 0);
    EXPECT_EQ(Queued(2), 14400u);
}

TEST_F(VoicePlaybackTest, GainsRampOverOnePeriodAndTheVolumeScalesAndClamps) {
    Voice::State().outvol = 2;
    Put(1, 2880, 0.25f, 0, 1);
    std::vector<float> out = Play(480);
    for (uint32_t i = 0; i < 480; i += 60) {
        // The gain steps before each sample is mixed, so frame 0 already has 1/480 and frame 479
        // reaches the full target.
        float gain = static_cast<float>(i + 1) / 480;
        EXPECT_NEAR(out[2 * i], gain * 0.25f * 2, 1e-5) << "frame " << i;
        EXPECT_NEAR(out[2 * i + 1], gain * 0.25f * 2, 1e-5) << "frame " << i;
    }
    // Speaker 1 has 2400 samples left and now stands at its target gain of 1, so it adds a steady
    // 0.25.
    Put(2, 2880, 0.5f, 1, 1);
    out = Play(480);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "(0.25 + 0.5) x 2, clamped";
    Put(3, 2880, -0.9f, 1, 1);
    out = Play(480);
    // The sum of all voices is scaled and clamped once at the end: -0.15 x 2 = -0.3. Clamping
    // after each voice would give a different result.
    EXPECT_FLOAT_EQ(out[1], (0.25f + 0.5f - 0.9f) * 2);
}

}  // namespace
