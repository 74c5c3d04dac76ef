#pragma once
// Positional voice chat over the game connection: capture, coding and sending, receiving and
// playback, and the settings the scripts change.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Voice {

struct Vec {
    float x = 0, y = 0, z = 0;
};

// Sends one coded frame: flags (1 while the radio key is held), sequence, the opus bytes.
using FrameSender = std::function<void(uint8_t flags, uint8_t sequence, const uint8_t* bytes, size_t length)>;
// Where a speaker is; false when it is not known.
using SpeakerLookup = std::function<bool(uint64_t speaker, Vec& position)>;

// Starts voice (settings, audio devices, encoder) once; called after the login.
void Init();
// Captures and codes voice and sends each frame to transmit.
void Tick(float dt, const FrameSender& send);
// Places every active speaker relative to the listener (heading in degrees).
void UpdatePositions(Vec listener, float heading, const SpeakerLookup& lookup);
// One frame from the server; flags bit 0 radio, bit 1 not positional.
void Receive(uint64_t speaker, uint8_t flags, uint8_t sequence, const uint8_t* bytes, size_t length);

// Stops the audio devices and frees the coder state; called at unload before the networking
// library stops.
void Shutdown();

void SetPushToTalk(bool down);
void SetRadio(bool down);
bool IsTalking();
bool IsRadio();
// 0..1: the outgoing voice's level, the microphone meter.
float Level();
float MicLevel();
// "id:radio" entries of the speakers heard recently, separated by ",".
std::string Speakers();
std::string Status();
std::string SettingsJson();
void SetOption(const std::string& key, const std::string& value);
void SetMeter(bool on);
void SetSelfTest(bool on);
void SetLoopback(bool on);
void TestTone(float seconds);

}  // namespace Voice
