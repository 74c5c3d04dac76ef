// Voice's audio devices: the context, the device lists, the playback device (opened at the start
// and when the output setting changes) and the microphone (opened on demand, one attempt per
// input setting), the capture callback, and starting and stopping voice as a whole.
#include <algorithm>

#include "plugin/core/base/log.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"

namespace Voice {
namespace {

using Vantorel::Log::Info;
using Vantorel::Log::Warning;

constexpr size_t kCaptureLimit = 48000;  // more than 1 s of backlog ...
constexpr size_t kCaptureKeep = 24000;   // ... keeps the newest 0.5 s

// miniaudio calls this once per device during ma_context_enumerate_devices, with the VoiceState
// handed through as `user`.
ma_bool32 CollectDevice(ma_context*, ma_device_type type, const ma_device_info* info, void* user) {
    auto* state = static_cast<VoiceState*>(user);
    DeviceEntry entry{info->name, info->id};
    (type == ma_device_type_playback ? state->outputs : state->inputs).push_back(entry);
    // True keeps the enumeration going; false would end it at this device.
    return MA_TRUE;
}

// The id of the device whose name equals `name` exactly; null (the default) otherwise.
const ma_device_id* DeviceNamed(const std::vector<DeviceEntry>& devices, const std::string& name) {
    if (name.empty()) return nullptr;
    auto found = std::find_if(devices.begin(), devices.end(), [&name](const DeviceEntry& d) { return d.name == name; });
    // The result points into the list's own entry, so it holds until ListDevices clears and
    // refills that list.
    return found == devices.end() ? nullptr : &found->id;
}

// Both devices use 32-bit float samples at 48 kHz, so a 10 ms period is about 480 frames. A null
// `id` selects the system default. The config keeps only the pointer, so the id must outlive
// ma_device_init.
ma_device_config DeviceConfig(ma_device_type type, ma_uint32 channels, ma_device_data_proc callback,
                              const ma_device_id* id) {
    ma_device_config config = ma_device_config_init(type);
    config.sampleRate = kSampleRate;
    config.periodSizeInMilliseconds = 10;
    config.dataCallback = callback;
    auto& side = type == ma_device_type_playback ? config.playback : config.capture;
    side.format = ma_format_f32;
    side.channels = channels;
    side.pDeviceID = id;
    return config;
}

std::string ReportedName(ma_device& device) {
    char name[256];
    if (ma_device_get_name(&device, device.type, name, sizeof name, nullptr) != MA_SUCCESS) return "unknown";
    return name;
}

// The flag guards ma_device_uninit, which needs an initialised device, so a second call does
// nothing.
void CloseMicrophone(VoiceState& state) {
    if (state.microphoneOpen) ma_device_uninit(&state.microphone);
    state.microphoneOpen = false;
}

// Raises the stored peak without a lock. A failed exchange reloads `seen`, so the loop ends once
// the value is stored or a higher one is found: with 0.3 stored and 0.5 offered, another thread's
// 0.6 stays.
void StorePeak(std::atomic<float>& peak, float value) {
    float seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
}

}  // namespace

// The lists are emptied before the check, so they are empty while voice is stopped and there is no
// context to ask.
void ListDevices() {
    VoiceState& state = State();
    state.inputs.clear();
    state.outputs.clear();
    if (!state.running) return;
    ma_context_enumerate_devices(&state.context, &CollectDevice, &state);
}

// Replaces the device in place, so the old one is released first. Call it without holding
// state.lock: ma_device_uninit waits for the callback, and PlaybackCallback takes that lock.
bool OpenOutput() {
    VoiceState& state = State();
    if (state.outputOpen) ma_device_uninit(&state.output);
    state.outputOpen = false;
    ma_device_config config = DeviceConfig(ma_device_type_playback, 2, &PlaybackCallback,
                                           DeviceNamed(state.outputs, state.settings.output));
    if (ma_device_init(&state.context, &config, &state.output) != MA_SUCCESS) {
        Warning("[voice] output device failed");
        return false;
    }
    if (ma_device_start(&state.output) != MA_SUCCESS) {
        // outputOpen is still false here, so no later call would release the initialised device.
        ma_device_uninit(&state.output);
        Warning("[voice] output device failed");
        return false;
    }
    state.outputOpen = true;
    Info("[voice] output: %s", ReportedName(state.output).c_str());
    return true;
}

// An attempt counts whether it succeeds or fails: repeated calls return early until inputChanged
// asks for a new one or Shutdown resets the flag.
void OpenMicrophone() {
    VoiceState& state = State();
    if (state.inputChanged) {
        state.inputChanged = false;
        CloseMicrophone(state);
        state.microphoneAttempted = false;
    } else if (state.microphoneAttempted) {
        return;
    }
    // Tested before the attempt is recorded, so a call while voice is stopped does not use it up.
    if (!state.running) return;
    state.microphoneAttempted = true;
    ma_device_config config = DeviceConfig(ma_device_type_capture, 1, &CaptureCallback,
                                           DeviceNamed(state.inputs, state.settings.input));
    if (ma_device_init(&state.context, &config, &state.microphone) != MA_SUCCESS) {
        Warning("[voice] no microphone");
        return;
    }
    if (ma_device_start(&state.microphone) != MA_SUCCESS) {
        ma_device_uninit(&state.microphone);
        Warning("[voice] microphone did not start");
        return;
    }
    state.microphoneOpen = true;
    Info("[voice] microphone: %s", ReportedName(state.microphone).c_str());
}

// Runs on the audio thread and appends the gained mono samples to state.capture under the lock.
void CaptureCallback(ma_device*, void*, const void* input, ma_uint32 frameCount) {
    VoiceState& state = State();
    if (!state.captureAccepting.load() || input == nullptr) return;
    const auto* samples = static_cast<const float*>(input);
    const float gain = state.ingain.load();
    float peak = 0;
    {
        std::lock_guard lock(state.lock);
        for (ma_uint32 i = 0; i < frameCount; ++i) {
            // Clamped before the peak is taken, so the peak tops out at 1 however high the gain
            // is.
            float sample = std::clamp(samples[i] * gain, -1.0f, 1.0f);
            state.capture.push_back(sample);
            peak = std::max(peak, std::abs(sample));
        }
        // Dropping down to half the limit avoids an erase in every period. With 47900 samples
        // queued, 480 more make 48380; the oldest 24380 go and 24000 stay.
        if (state.capture.size() > kCaptureLimit) {
            state.capture.erase(state.capture.begin(), state.capture.end() - static_cast<long>(kCaptureKeep));
        }
    }
    StorePeak(state.capturePeak, peak);
}

// The order matters: `running` must be set before ListDevices, which otherwise leaves the lists
// empty, and the settings and lists must be there before OpenOutput looks up the device name.
void Init() {
    VoiceState& state = State();
    if (state.running) return;
    ma_backend backends[] = {ma_backend_wasapi};
    if (ma_context_init(backends, 1, nullptr, &state.context) != MA_SUCCESS) {
        Warning("[voice] audio context failed");
        return;
    }
    state.running = true;
    LoadSettingsFile(SettingsPath(), state.settings);
    // The audio callbacks read these atomic copies instead of the settings.
    state.ingain.store(state.settings.ingain);
    state.outvol.store(state.settings.outvol);
    state.inputChanged = false;
    state.outputChanged = false;
    ListDevices();
    Info("[voice] %zu inputs, %zu outputs, mode %s, input '%s'", state.inputs.size(), state.outputs.size(),
         state.settings.vad ? "vad" : "ptt", state.settings.input.empty() ? "default" : state.settings.input.c_str());
    // A failure here does not stop voice; it keeps running without an output.
    OpenOutput();
    state.encoder = MakeEncoder();
}

// Capture is refused first, then both devices are closed so that no callback runs, and only then
// go the context they were made from and the data they used.
void Shutdown() {
    VoiceState& state = State();
    state.captureAccepting.store(false);
    CloseMicrophone(state);
    state.microphoneAttempted = false;
    if (state.outputOpen) ma_device_uninit(&state.output);
    state.outputOpen = false;
    if (state.running) ma_context_uninit(&state.context);
    state.running = false;
    {
        // Taken only after the devices are closed, since closing them under this lock could wait
        // forever on a callback.
        std::lock_guard lock(state.lock);
        state.speakers.clear();
        state.capture.clear();
    }
    state.encoder.reset();
}

}  // namespace Voice
