#include "plugin/webui/voice.h"

namespace Voice {

// The voice work fills these: the devices, the coders, the speakers and the settings. Until
// then voice never starts, so nothing is captured, sent, heard or set, and the getters answer
// the values of a voice that has not started.
void Init() {}

void Tick(float, const FrameSender&) {}

void UpdatePositions(Vec, float, const SpeakerLookup&) {}

void Receive(uint64_t, uint8_t, uint8_t, const uint8_t*, size_t) {}

void Shutdown() {}

void SetPushToTalk(bool) {}

void SetRadio(bool) {}

bool IsTalking() { return false; }

bool IsRadio() { return false; }

float Level() { return 0; }

float MicLevel() { return 0; }

std::string Speakers() { return {}; }

std::string Status() { return {}; }

std::string SettingsJson() { return {}; }

void SetOption(const std::string&, const std::string&) {}

void SetMeter(bool) {}

void SetSelfTest(bool) {}

void SetLoopback(bool) {}

void TestTone(float) {}

}  // namespace Voice
