/*
 * Carries the miniaudio calls to the backend the process has chosen. ma_context_init builds that
 * backend and hangs it behind the context's pBackendData; ma_device_init checks the config, fills
 * the device record and has the context's backend open a device, which hangs behind the record in
 * the same way. Start, stop and name calls then go straight to that device. A context must
 * therefore be set up before its devices.
 */
#include "platform/audio/miniaudio.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/audio/audio_control.h"
#include "platform/audio/backend.h"

namespace Audio {
namespace {

// Read once per ma_context_init, so a later change affects new contexts only.
std::atomic<Backend> chosenBackend{Backend::Fake};

// Owned by the context record through a raw pointer: ma_context_init allocates it and
// ma_context_uninit deletes it.
struct ContextState {
    std::unique_ptr<ContextBackend> backend;
    std::mutex enumerationLock;
};

// Gives null both for a null context and for one that holds no state, so callers need a single
// check.
ContextState* StateOf(ma_context* context) {
    return context == nullptr ? nullptr : static_cast<ContextState*>(context->pBackendData);
}

DeviceBackend* BackendOf(ma_device* device) {
    return device == nullptr ? nullptr : static_cast<DeviceBackend*>(device->pBackendData);
}

constexpr ma_uint32 kDefaultPeriodMilliseconds = 10;

ma_uint32 PeriodFrames(const ma_device_config& config, ma_uint32 sampleRate) {
    if (config.periodSizeInFrames > 0) return config.periodSizeInFrames;
    ma_uint32 milliseconds =
        config.periodSizeInMilliseconds > 0 ? config.periodSizeInMilliseconds : kDefaultPeriodMilliseconds;
    // Multiplying first keeps the precision: 44100 Hz at 10 ms gives 441 frames, where dividing
    // first would give 440.
    return sampleRate * milliseconds / 1000;
}

}  // namespace

void UseBackend(Backend backend) { chosenBackend.store(backend); }

Backend CurrentBackend() { return chosenBackend.load(); }

}  // namespace Audio

using namespace Audio;

// The backend list and the config are not read. The record is cleared before anything can fail, so
// after a failed init the other calls find no state and return an error.
ma_result ma_context_init(const ma_backend[], ma_uint32, const void*, ma_context* pContext) {
    if (pContext == nullptr) return MA_INVALID_ARGS;
    *pContext = {};
    ma_result error = MA_SUCCESS;
    std::unique_ptr<ContextBackend> backend =
        CurrentBackend() == Backend::Sdl ? MakeSdlContext(error) : MakeFakeContext(error);
    if (!backend) return error;
    auto* state = new ContextState{std::move(backend), {}};
    // Reports WASAPI whichever backend is really in use.
    pContext->backend = ma_backend_wasapi;
    pContext->pBackendData = state;
    return MA_SUCCESS;
}

ma_result ma_context_uninit(ma_context* pContext) {
    ContextState* state = StateOf(pContext);
    if (state == nullptr) return MA_INVALID_ARGS;
    delete state;
    // Clearing the pointer makes a second uninit return MA_INVALID_ARGS instead of deleting twice.
    pContext->pBackendData = nullptr;
    return MA_SUCCESS;
}

ma_result ma_context_enumerate_devices(ma_context* pContext, ma_enum_devices_callback_proc callback, void* pUserData) {
    ContextState* state = StateOf(pContext);
    if (state == nullptr || callback == nullptr) return MA_INVALID_ARGS;
    // Held while the callback runs, so a callback must not enumerate the same context again: the
    // mutex is not recursive.
    std::lock_guard lock(state->enumerationLock);
    state->backend->Enumerate([&](ma_device_type type, const ma_device_info& info) {
        // Only exactly MA_TRUE continues; an early stop still counts as success for the caller.
        return callback(pContext, type, &info, pUserData) == MA_TRUE;
    });
    return MA_SUCCESS;
}

ma_device_config ma_device_config_init(ma_device_type deviceType) {
    ma_device_config config{};
    config.deviceType = deviceType;
    return config;
}

ma_result ma_device_init(ma_context* pContext, const ma_device_config* pConfig, ma_device* pDevice) {
    ContextState* state = StateOf(pContext);
    if (state == nullptr || pConfig == nullptr || pDevice == nullptr || pConfig->dataCallback == nullptr) {
        return MA_INVALID_ARGS;
    }
    *pDevice = {};
    const bool playback = pConfig->deviceType == ma_device_type_playback;
    const auto& side = playback ? pConfig->playback : pConfig->capture;
    // Checked before the channel count, so a side left all zero is reported as an unsupported
    // format.
    if (side.format != ma_format_f32) return MA_FORMAT_NOT_SUPPORTED;
    if (side.channels == 0 || pConfig->sampleRate == 0) return MA_INVALID_ARGS;
    // The record is filled before Open because the backend receives its address and the data
    // callback reads it later. It must stay at that address until ma_device_uninit.
    pDevice->pContext = pContext;
    pDevice->type = pConfig->deviceType;
    pDevice->sampleRate = pConfig->sampleRate;
    pDevice->onData = pConfig->dataCallback;
    pDevice->pUserData = pConfig->pUserData;
    (playback ? pDevice->playback.format : pDevice->capture.format) = side.format;
    (playback ? pDevice->playback.channels : pDevice->capture.channels) = side.channels;
    DeviceRequest request{pDevice,       pConfig->deviceType, side.pDeviceID, side.channels, pConfig->sampleRate,
                          PeriodFrames(*pConfig, pConfig->sampleRate)};
    ma_result error = MA_SUCCESS;
    std::unique_ptr<DeviceBackend> device = state->backend->Open(request, error);
    if (!device) return error;
    // Ownership passes to the record here. When opening fails, pBackendData stays null and later
    // calls on the device are refused.
    pDevice->pBackendData = device.release();
    return MA_SUCCESS;
}

void ma_device_uninit(ma_device* pDevice) {
    // Deleting null does nothing, so a null, unopened or already closed device is accepted.
    delete BackendOf(pDevice);
    if (pDevice != nullptr) pDevice->pBackendData = nullptr;
}

ma_result ma_device_start(ma_device* pDevice) {
    DeviceBackend* device = BackendOf(pDevice);
    return device == nullptr ? MA_INVALID_OPERATION : device->Start();
}

ma_result ma_device_stop(ma_device* pDevice) {
    DeviceBackend* device = BackendOf(pDevice);
    return device == nullptr ? MA_INVALID_OPERATION : device->Stop();
}

ma_result ma_device_get_name(ma_device* pDevice, ma_device_type, char* pName, size_t nameCap,
                             size_t* pLengthNotIncludingNullTerminator) {
    DeviceBackend* device = BackendOf(pDevice);
    if (device == nullptr || pName == nullptr || nameCap == 0) return MA_INVALID_ARGS;
    std::optional<std::string> name = device->Name();
    if (!name) return MA_ERROR;
    // A nameCap of 0 was refused above, so the subtraction cannot wrap. The reported length is
    // that of the cut text: a 20-byte name with nameCap 16 gives 15.
    size_t length = std::min(name->size(), nameCap - 1);
    std::memcpy(pName, name->data(), length);
    pName[length] = '\0';
    if (pLengthNotIncludingNullTerminator != nullptr) *pLengthNotIncludingNullTerminator = length;
    return MA_SUCCESS;
}
