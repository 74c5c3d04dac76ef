// Voice's sending side on the game thread: each tick cuts the captured audio (or the test tone)
// into 20 ms frames, decides per frame whether the player talks (push-to-talk, radio key, or
// voice activity with its hang-over), encodes what is sent and hands it to the session; plus the
// switches, meters and statistics of the settings screen.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/win/key_state.h"
#include "plugin/core/base/log.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"

namespace Voice {
namespace {

using Vantorel::Log::Info;

constexpr int kPushToTalkKey = 0x4E;  // N
constexpr int kRadioKey = 0x4C;       // L
// Seconds, refilled by each frame at or above the threshold; it lasts 0.45 / 0.02 = 22.5 frames.
constexpr float kHangover = 0.45f;
constexpr float kStatisticsPeriod = 10;

// The top bit tells that the key is down now; the mask drops the other bits.
bool KeyDown(int virtualKey) { return (Win::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// The scripts report presses only; a release is seen here.
void ReleaseKeys(VoiceState& state) {
    // Flags are only cleared here, so a key held without a reported press does not start sending.
    if (state.pushToTalk && !KeyDown(kPushToTalkKey)) state.pushToTalk = false;
    if (state.radioKey && !KeyDown(kRadioKey)) state.radioKey = false;
}

// The whole frames waiting in the capture buffer (the rest stays); all of it goes when the
// microphone is not wanted.
void TakeCapture(VoiceState& state, bool microphoneWanted, std::vector<float>& frames) {
    std::lock_guard lock(state.lock);
    if (!microphoneWanted) {
        state.capture.clear();
        return;
    }
    // The integer division rounds down to whole frames: with 960 samples a frame, 2500 waiting
    // give 1920, and 580 stay for the next tick.
    size_t whole = state.capture.size() / kFrameSamples * kFrameSamples;
    frames.assign(state.capture.begin(), state.capture.begin() + static_cast<long>(whole));
    state.capture.erase(state.capture.begin(), state.capture.begin() + static_cast<long>(whole));
}

// Reads exactly kFrameSamples samples, so the caller must pass a whole frame. The sum is kept in
// double to lose little precision over the many small squares.
float Rms(const float* samples) {
    double sum = 0;
    for (int i = 0; i < kFrameSamples; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / kFrameSamples));
}

// Worked out once per tick, so that all frames of one tick are judged by the same keys and tone.
struct TickFacts {
    bool tone;
    bool keyHeld;
    uint8_t radio;
};

// One 20 ms frame; true when it met the condition for sending.
bool SendFrame(VoiceState& state, const float* samples, const TickFacts& facts, const FrameSender& send) {
    float rms = Rms(samples);
    // Full scale is reached at an RMS of 1/6: a sine of amplitude 0.3 has RMS 0.212, times 6 is
    // 1.27, capped at 1.
    float meter = std::min(rms * 6, 1.0f);
    // Rises at once and falls by a fifth per frame, so a full meter shows 0.33 after five silent
    // frames.
    state.micLevel = std::max(state.micLevel * 0.8f, meter);
    // Comes before the decision below, so the first loud frame is itself sent.
    if (state.settings.vad && rms >= state.settings.vadthreshold) state.hangover = kHangover;
    // The mode is checked again because hang-over can be left from before a switch to
    // push-to-talk.
    bool sending = facts.tone || facts.keyHeld || state.selfTest || (state.settings.vad && state.hangover > 0);
    if (!sending) return false;
    // Moves only for frames that are to be sent, while micLevel above follows each frame.
    state.level = std::max(state.level * 0.85f, meter);
    uint8_t packet[kMaxPacketBytes];
    opus_int32 length = opus_encode_float(state.encoder.get(), samples, kFrameSamples, packet, kMaxPacketBytes);
    if (length <= 0) return true;  // skipped; the sequence does not advance
    uint8_t sequence = state.sequence++;
    auto size = static_cast<size_t>(length);
    // Leaves before send and the counters, so a self-test frame is decoded locally as speaker 0
    // and does not count as sent.
    if (state.selfTest) {
        Decode(0, 2, sequence, packet, size);
        return true;
    }
    send(facts.radio, sequence, packet, size);
    ++state.sent;
    ++state.sentInWindow;
    if (state.loopback) Decode(0, static_cast<uint8_t>(2 | facts.radio), sequence, packet, size);
    return true;
}

// Talking starts with a frame that goes out, and ends only in a tick without one when no tone,
// held key or hang-over remains. A tick shorter than 20 ms may hold no whole frame, and must not
// make the state flicker.
void UpdateTalking(VoiceState& state, bool anySending, const TickFacts& facts) {
    if (anySending && !state.selfTest) {
        state.talking = true;
        return;
    }
    if (facts.tone || facts.keyHeld) return;
    if (state.settings.vad && state.hangover > 0) return;
    state.talking = false;
    state.level *= 0.8f;
}

// Runs after the tick's frames, so they count in the window that is closing. The timer restarts
// from 0, and the part of dt beyond the period is dropped.
void Statistics(VoiceState& state, float dt) {
    state.statisticsTimer += dt;
    if (state.statisticsTimer < kStatisticsPeriod) return;
    state.statisticsTimer = 0;
    // The second condition covers a test tone, which sends while the microphone may be closed.
    if (state.microphoneOpen || state.sentInWindow > 0) {
        // exchange reads and clears the peak in one atomic step, so a peak stored meanwhile by
        // another thread is not wiped out. Status takes the voice lock, which must therefore not
        // be held here.
        Info("[voice] mic peak=%.3f sent10s=%llu mode=%s gain=%.2f %s", state.capturePeak.exchange(0),
             static_cast<unsigned long long>(state.sentInWindow), state.settings.vad ? "vad" : "ptt",
             state.settings.ingain, Status().c_str());
    }
    state.sentInWindow = 0;
}

}  // namespace

void Tick(float dt, const FrameSender& send) {
    VoiceState& state = State();
    if (!state.running || !state.encoder) return;
    // Comes first, so a key released since the last tick sends nothing in this one.
    ReleaseKeys(state);
    if (state.outputChanged) {
        // Cleared whatever OpenOutput returns, so one change leads to one attempt here and not to
        // one per tick.
        state.outputChanged = false;
        OpenOutput();
    }
    TickFacts facts{state.tone.remaining > 0, state.pushToTalk || state.radioKey,
                    static_cast<uint8_t>(state.radioKey ? 1 : 0)};
    // The tone is not in this list, as its frames are generated and need no microphone.
    bool microphoneWanted = facts.keyHeld || state.settings.vad || state.meter || state.selfTest;
    if (microphoneWanted) OpenMicrophone();
    state.captureAccepting.store(microphoneWanted && !facts.tone);

    std::vector<float> frames;
    if (facts.tone) {
        ToneFrames(state.tone, dt, frames);  // the capture buffer is left as it is
    } else {
        TakeCapture(state, microphoneWanted, frames);
    }
    bool anySending = false;
    for (size_t at = 0; at + kFrameSamples <= frames.size(); at += kFrameSamples) {
        // The call runs for each frame; a short-circuiting || would skip the frames after the
        // first one sent.
        anySending |= SendFrame(state, &frames[at], facts, send);
    }
    // Counted down after the frames. With 20 ms ticks the last loud one leaves 0.43, and the next
    // 22 ticks still find it above zero.
    state.hangover = std::max(0.0f, state.hangover - dt);
    // Without frames SendFrame does not run, so the meter has to fall here once the microphone is
    // unused.
    if (frames.empty()) state.micLevel *= 0.9f;
    UpdateTalking(state, anySending, facts);
    Statistics(state, dt);
}

void SetPushToTalk(bool down) { State().pushToTalk = down; }

void SetRadio(bool down) { State().radioKey = down; }

bool IsTalking() { return State().talking; }

bool IsRadio() { return State().talking && State().radioKey; }

float Level() { return State().level; }

float MicLevel() { return State().micLevel; }

void SetLoopback(bool on) {
    State().loopback = on;
    Info("[voice] loopback %s", on ? "on" : "off");
}

void SetSelfTest(bool on) {
    State().selfTest = on;
    Info("[voice] self test %s", on ? "on" : "off");
}

void SetMeter(bool on) {
    VoiceState& state = State();
    state.meter = on;
    if (on && state.running) ListDevices();
}

void TestTone(float seconds) {
    VoiceState& state = State();
    StartTone(state.tone, seconds);
    // Logs the length StartTone accepted, not the one asked for: 45 gives 30.0.
    Info("[voice] test tone %.1f s", state.tone.remaining);
}

std::string Status() {
    VoiceState& state = State();
    uint64_t received = 0;
    uint64_t lost = 0;
    size_t speakers = 0;
    {
        // Only these three need the lock; they are copied so that the formatting runs without it.
        std::lock_guard lock(state.lock);
        received = state.received;
        lost = state.lost;
        speakers = state.speakers.size();
    }
    char line[160];
    std::snprintf(line, sizeof line, "out=%d mic=%d sent=%llu recv=%llu lost=%llu speakers=%zu loop=%d",
                  state.outputOpen ? 1 : 0, state.microphoneOpen ? 1 : 0, static_cast<unsigned long long>(state.sent),
                  static_cast<unsigned long long>(received), static_cast<unsigned long long>(lost), speakers,
                  state.loopback ? 1 : 0);
    return line;
}

void SetOption(const std::string& key, const std::string& value) {
    VoiceState& state = State();
    // One line per setting: a value cannot add lines to voice.ini.
    std::string line = value.substr(0, value.find_first_of("\r\n"));
    // From here on the cut value is used, so the settings, the file and the log agree.
    ApplySetting(state.settings, key, line, state.inputChanged, state.outputChanged);
    // The device threads read these atomics and not the settings, so the clamped values must be
    // copied over after each change.
    state.ingain.store(state.settings.ingain);
    state.outvol.store(state.settings.outvol);
    SaveSettingsFile(SettingsPath(), state.settings);
    Info("[voice] setting %s = %s", key.c_str(), line.c_str());
}

std::string SettingsJson() {
    VoiceState& state = State();
    // Builds a JSON array of escaped names; the comma goes before each name but the first, and an
    // empty list gives [].
    auto names = [](const std::vector<DeviceEntry>& devices) {
        std::string list = "[";
        for (size_t i = 0; i < devices.size(); ++i) {
            list += (i > 0 ? ",\"" : "\"") + JsonEscape(devices[i].name) + "\"";
        }
        return list + "]";
    };
    const Settings& s = state.settings;
    return "{\"inputs\":" + names(state.inputs) + ",\"outputs\":" + names(state.outputs) + ",\"input\":\"" +
           JsonEscape(s.input) + "\",\"output\":\"" + JsonEscape(s.output) + "\",\"inGain\":" + FormatNumber(s.ingain) +
           ",\"outVol\":" + FormatNumber(s.outvol) + ",\"mode\":\"" + (s.vad ? "vad" : "ptt") +
           "\",\"vadThreshold\":" + FormatNumber(s.vadthreshold) + ",\"mic\":" + (state.microphoneOpen ? "true" : "false") +
           "}";
}

}  // namespace Voice
