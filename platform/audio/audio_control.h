#pragma once
// The host's and the tests' side of the audio devices: which backend stands behind the
// miniaudio calls (miniaudio.h), and the fake devices with their control surface.
//
// Fake devices are defined by name. A started fake device has a thread that delivers one period
// (capture: from what was fed, silence when nothing waits; playback: the mix goes to the device's
// sink and record) every time the steady clock of platform/win has moved one period (10 ms by
// default), so a host that drives that clock drives the devices, and a clock that jumps delivers
// the periods it skipped in one burst. Every function is safe on any thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/miniaudio.h"

namespace Audio {

enum class Backend { Fake, Sdl };

// For contexts made from now on; the fake backend is the default.
void UseBackend(Backend backend);
Backend CurrentBackend();

namespace Fake {

struct DeviceSpec {
    ma_device_type type = ma_device_type_playback;
    std::string name;
    bool isDefault = false;  // the system default of its type; else the first of the type is
    bool failOpen = false;
    bool failStart = false;
    bool failName = false;
};

// Frames of `channels` interleaved samples.
using CaptureSource = std::function<void(float* samples, uint32_t frames, uint32_t channels)>;
using PlaybackSink = std::function<void(const float* samples, uint32_t frames, uint32_t channels)>;

// Adds a device to the fake machine, listed after those defined before.
void DefineDevice(const DeviceSpec& spec);
// Forgets every definition, feed, source, sink and record, and the context failure.
void Reset();
// Makes ma_context_init fail while set.
void FailContextInit(bool fail);

// Samples for the named capture device, taken before its source is asked.
void FeedCapture(const std::string& device, std::span<const float> samples);
// Asked for each period once the fed samples are used up (silence without a source).
void SetCaptureSource(const std::string& device, CaptureSource source);
// Gets each period the named playback device played.
void SetPlaybackSink(const std::string& device, PlaybackSink sink);
// Everything the named playback device played since the last call, interleaved.
std::vector<float> TakePlayback(const std::string& device);
// Names of the fake devices that are open, in the order they were opened.
std::vector<std::string> OpenDevices();

// Returns once every started fake device has delivered the periods that are due at the
// steady clock's current time (for a host or a test that drives the clock).
void Settle();

}  // namespace Fake
}  // namespace Audio
