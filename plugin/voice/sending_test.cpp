// Voice's sending side on the fake microphone: push-to-talk with the key's release, voice
// activity with its hang-over, a stalled game, the test tone, the self-test and the loopback.
#include <cstdio>

#include "plugin/voice/test_fixture.h"

namespace {

using VoiceTesting::VoiceTest;

constexpr int kN = 0x4E;
constexpr int kL = 0x4C;

class VoiceSendingTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        DefineDevices();
    }

    // The file must be written before Init, which is where the settings are read.
    void Start(const std::string& ini = "") {
        WriteIni(ini);
        Voice::Init();
    }

    // Both steps are needed: with the report alone, the first tick would find the key up and clear
    // the flag again.
    void HoldTalkKey() {
        Win::SetKeyDown(kN, true);
        Voice::SetPushToTalk(true);  // the scripts report the press
    }
};

TEST_F(VoiceSendingTest, HoldingNSendsAFrameEvery20MsUntilTheTickAfterItsRelease) {
    Start();
    Speak(300, 0.3f);
    HoldTalkKey();
    Tick();  // the microphone opens
    // 6 s / 20 ms = 300 frames, which is also enough to pass the 8-bit sequence's wrap at 256.
    size_t frames = TickFor(6);
    EXPECT_EQ(frames, 300u);
    // Stops the test here if frames are lacking, since entries 255 and 256 are read below.
    ASSERT_GE(sent_.size(), 300u);
    for (size_t i = 1; i < sent_.size(); ++i) {
        // The cast matters: 255 + 1 is the int 256, and only as uint8_t does it become the
        // expected 0.
        EXPECT_EQ(sent_[i].sequence, static_cast<uint8_t>(sent_[i - 1].sequence + 1)) << "frame " << i;
        EXPECT_EQ(sent_[i].radio, 0);
        EXPECT_LE(sent_[i].packet.size(), 400u);
    }
    EXPECT_EQ(sent_[255].sequence, 255);
    EXPECT_EQ(sent_[256].sequence, 0) << "the sequence wraps";
    EXPECT_TRUE(Voice::IsTalking());
    EXPECT_FALSE(Voice::IsRadio());
    EXPECT_GT(Voice::Level(), 0.9f);

    // Push-to-talk has no hang-over, so sending ends as soon as a tick sees the key up.
    Win::SetKeyDown(kN, false);  // the scripts never report it
    EXPECT_EQ(TickFor(0.2), 0u) << "nothing from the first tick after the release";
    EXPECT_FALSE(Voice::IsTalking());
}

TEST_F(VoiceSendingTest, TheRadioKeySendsWithTheRadioFlagWhileLIsHeld) {
    Start();
    Speak(300, 0.3f);
    Win::SetKeyDown(kL, true);
    Voice::SetRadio(true);
    TickFor(0.5);
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(sent_.back().radio, 1);
    EXPECT_TRUE(Voice::IsRadio());
    Win::SetKeyDown(kL, false);
    EXPECT_EQ(TickFor(0.1), 0u);
    EXPECT_FALSE(Voice::IsRadio());
}

TEST_F(VoiceSendingTest, VoiceActivityKeepsSendingForTheHangOverAfterTheLastLoudFrame) {
    Start("mode=vad\nvadthreshold=0.05\n");
    Speak(300, 0.02f);  // RMS 0.014: below the threshold
    EXPECT_EQ(TickFor(0.5), 0u);
    Speak(300, 0.3f);
    // One second holds 50 frames; one may still be incomplete in the capture buffer.
    EXPECT_GE(TickFor(1), 49u);
    EXPECT_TRUE(Voice::IsTalking());
    Silence();
    size_t after = TickFor(1);
    EXPECT_GE(after, 22u);
    EXPECT_LE(after, 23u) << "0.45 s of hang-over in 20 ms frames";
    EXPECT_FALSE(Voice::IsTalking());
}

TEST_F(VoiceSendingTest, AStalledGameEncodesHalfToOneSecondOfBacklog) {
    Start();
    Speak(300, 0.3f);
    HoldTalkKey();
    TickFor(0.2);
    size_t before = sent_.size();
    // Three seconds would be 150 frames, so the bounds below also show that the capture buffer is
    // limited.
    Advance(3);  // the game thread stalls; the microphone goes on
    Tick(0.25f);
    size_t backlog = sent_.size() - before;
    // Half a second is 25 frames and a whole one 50, with one more allowed for samples left from
    // before the stall.
    EXPECT_GE(backlog, 25u);
    EXPECT_LE(backlog, 51u);
}

// Of what the microphone heard while the game stalled, the newest half second is kept: a stall
// that began loud and went quiet sends nothing, because its quiet end is what voice activity hears.
TEST_F(VoiceSendingTest, AStalledGameKeepsTheNewestHalfSecondOfTheMicrophone) {
    Start("mode=vad\nvadthreshold=0.05\n");
    Silence();
    EXPECT_EQ(TickFor(0.2), 0u);
    // Shared pointers, because the fake keeps the callback and calls it after this statement is
    // over.
    auto sine = std::make_shared<VoiceTesting::Sine>(300, 0.3f);
    auto heard = std::make_shared<uint64_t>(0);
    Audio::Fake::SetCaptureSource("Microphone", [sine, heard](float* samples, uint32_t frames, uint32_t) {
        sine->Fill(samples, frames);
        // The count goes on across calls, as the device asks for its samples in pieces.
        for (uint32_t i = 0; i < frames; ++i, ++*heard) {
            if (*heard >= 48000) samples[i] = 0;  // loud for the first second, then quiet
        }
    });
    Advance(3);  // the game thread stalls; the microphone goes on
    // By now the loud second ended two seconds ago, so no loud frame is left to start the
    // hang-over.
    Tick(0.25f);
    EXPECT_EQ(sent_.size(), 0u) << "the stall's quiet end, not its loud start";
    Speak(300, 0.3f);
    EXPECT_GE(TickFor(0.2), 9u) << "what is loud now is sent";
}

TEST_F(VoiceSendingTest, ATestToneOf45SecondsPlays30AndANegativeOneNothing) {
    Start();
    Voice::TestTone(-2);
    EXPECT_EQ(TickFor(1), 0u);
    Voice::TestTone(45);
    EXPECT_TRUE(Logged("[voice] test tone 30.0 s"));
    // Two seconds longer than the tone, so its end is seen too; 30 s / 20 ms = 1500 frames, give
    // or take one.
    size_t frames = TickFor(32);
    EXPECT_GE(frames, 1499u);
    EXPECT_LE(frames, 1501u);
    EXPECT_FALSE(Voice::IsTalking()) << "talking ends with the tone";
    EXPECT_EQ(Audio::Fake::OpenDevices(), (std::vector<std::string>{"Speakers"})) << "the tone needs no microphone";
}

TEST_F(VoiceSendingTest, TheSelfTestIsHeardAsSpeakerZeroAndNothingIsSent) {
    Start();
    Speak(300, 0.3f);
    Voice::SetSelfTest(true);
    EXPECT_TRUE(Logged("[voice] self test on"));
    // Throws away what was played so far, so that only the self-test is measured below.
    Audio::Fake::TakePlayback("Speakers");
    TickFor(1);
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(Voice::IsTalking());
    EXPECT_EQ(Voice::Speakers(), "0:0");
    std::vector<float> played = Audio::Fake::TakePlayback("Speakers");
    // Measures the second half only, past the 60 ms of queueing before a speaker starts. Samples
    // are interleaved, so the left channel is every second one from here and the right starts one
    // later. The expected level is about 0.285.
    double left = VoiceTesting::Rms(played, played.size() / 2, 2);
    double right = VoiceTesting::Rms(played, played.size() / 2 + 1, 2);
    // 0.3 amplitude (RMS 0.212) through Opus, at 0.9 unpanned (x 0.997) and the volume 1.5.
    EXPECT_NEAR(left, 0.212 * 0.9 * 0.997 * 1.5, 0.05);
    EXPECT_NEAR(left / right, 1.0, 0.01);
}

TEST_F(VoiceSendingTest, LoopbackSendsAndPlaysTheOwnVoice) {
    Start();
    Speak(300, 0.3f);
    Voice::SetLoopback(true);
    EXPECT_TRUE(Logged("[voice] loopback on"));
    // The radio key is used instead of N, so that the speaker list below shows the flag coming
    // back as 0:1.
    Win::SetKeyDown(kL, true);
    Voice::SetRadio(true);
    size_t frames = TickFor(0.5);
    EXPECT_GE(frames, 24u);
    EXPECT_EQ(Voice::Speakers(), "0:1");
    // Each loopback frame is both sent and received, so the two counters must be equal.
    EXPECT_EQ(Voice::Status(), "out=1 mic=1 sent=" + std::to_string(frames) + " recv=" + std::to_string(frames) +
                                   " lost=0 speakers=1 loop=1");
}

TEST_F(VoiceSendingTest, StatisticsAreLoggedEveryTenSecondsWhileTheMicrophoneIsOpen) {
    Start();
    Speak(300, 0.5f);
    HoldTalkKey();
    // Searches anew at each call, because the log grows between the checks and old iterators could
    // be invalid.
    auto statistics = [this] {
        return std::find_if(log_.begin(), log_.end(), [](const std::string& l) { return l.starts_with("[voice] mic peak="); });
    };
    // 9.9 s stays below the 10 s period, and the 0.2 s after it crosses it at 10.1 s.
    TickFor(9.9);
    EXPECT_EQ(statistics(), log_.end());
    TickFor(0.2);
    ASSERT_NE(statistics(), log_.end());
    unsigned long long window = 0;
    // The literal part of the format checks the peak as well: amplitude 0.5 at gain 1 must print
    // as 0.500.
    ASSERT_EQ(std::sscanf(statistics()->c_str(), "[voice] mic peak=0.500 sent10s=%llu", &window), 1) << *statistics();
    // 10 s are 500 frames; five may be missing from the start.
    EXPECT_GE(window, 495u);
    // This is the first window, so the total sent equals the window's count.
    std::string rest = " mode=ptt gain=1.00 out=1 mic=1 sent=" + std::to_string(window) +
                       " recv=0 lost=0 speakers=0 loop=0";
    EXPECT_TRUE(statistics()->ends_with(rest)) << *statistics();
}

}  // namespace
