#pragma once
// Inside voice: the process-wide voice state that the game thread's steps and the audio device
// threads share. Plain fields belong to the game thread. The voice lock guards the capture
// buffer and the speaker table (and the counters kept with them); the switches the device
// callbacks read without it are atomic.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/miniaudio.h"
#include "plugin/voice/coder.h"
#include "plugin/voice/settings.h"
#include "plugin/voice/speaker.h"
#include "plugin/voice/tone.h"

namespace Voice {

struct DeviceEntry {
    std::string name;
    ma_device_id id;
};

struct VoiceState {
    // Game thread.
    Settings settings;
    bool inputChanged = false;
    bool outputChanged = false;
    std::vector<DeviceEntry> inputs;
    std::vector<DeviceEntry> outputs;
    ma_context context{};
    ma_device output{};
    ma_device microphone{};
    bool running = false;
    bool outputOpen = false;
    bool microphoneOpen = false;
    bool microphoneAttempted = false;
    bool pushToTalk = false;
    bool radioKey = false;
    bool loopback = false;
    bool meter = false;
    bool selfTest = false;
    ToneState tone;
    float level = 0;
    float micLevel = 0;
    float hangover = 0;
    bool talking = false;
    uint8_t sequence = 0;
    uint64_t sent = 0;
    uint64_t sentInWindow = 0;
    float statisticsTimer = 0;
    Encoder encoder;

    // Read by the device threads.
    std::atomic<bool> captureAccepting{false};
    std::atomic<float> capturePeak{0};
    std::atomic<float> ingain{1};
    std::atomic<float> outvol{1.5f};

    // Under the voice lock.
    std::mutex lock;
    std::vector<float> capture;
    std::unordered_map<uint64_t, Speaker> speakers;
    uint64_t received = 0;
    uint64_t lost = 0;
    bool speakerLimitLogged = false;
};

VoiceState& State();

// Tests: back to the state of a process that never started voice (voice is shut down first).
void ResetState();

// Seconds of the game's steady clock since its first use by voice.
double Clock();

// Inside voice, implemented beside the parts that own them.
void ListDevices();
bool OpenOutput();
void OpenMicrophone();
// Decodes one frame into the speaker's queue (also the local self-test and loopback frames).
void Decode(uint64_t speaker, uint8_t flags, uint8_t sequence, const uint8_t* packet, size_t length);
void CaptureCallback(ma_device* device, void* output, const void* input, ma_uint32 frameCount);
void PlaybackCallback(ma_device* device, void* output, const void* input, ma_uint32 frameCount);

}  // namespace Voice
