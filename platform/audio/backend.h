#pragma once
// Inside the audio library: what a backend gives the miniaudio calls. A context backend lists and
// opens devices; a device backend runs one opened device.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/miniaudio.h"

namespace Audio {

class DeviceBackend {
public:
    // Stops the device (waiting for a running callback) and closes it.
    virtual ~DeviceBackend() = default;
    virtual ma_result Start() = 0;
    virtual ma_result Stop() = 0;
    // None when the backend cannot tell.
    virtual std::optional<std::string> Name() = 0;
};

// The device, its format and its period as ma_device_init settled them.
struct DeviceRequest {
    ma_device* device;
    ma_device_type type;
    const ma_device_id* id;  // null: the default
    ma_uint32 channels;
    ma_uint32 sampleRate;
    ma_uint32 periodFrames;
};

using DeviceVisitor = std::function<bool(ma_device_type type, const ma_device_info& info)>;

class ContextBackend {
public:
    virtual ~ContextBackend() = default;
    // Playback devices first, then capture devices; stops when the visitor returns false.
    virtual void Enumerate(const DeviceVisitor& visit) = 0;
    // Null with `error` set when the device cannot be opened.
    virtual std::unique_ptr<DeviceBackend> Open(const DeviceRequest& request, ma_result& error) = 0;
};

// Null with `error` set when the backend cannot start.
std::unique_ptr<ContextBackend> MakeFakeContext(ma_result& error);
std::unique_ptr<ContextBackend> MakeSdlContext(ma_result& error);

// Copies a text into a fixed field, cut and terminated.
template <size_t N>
void CopyName(char (&field)[N], const std::string& text) {
    size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, length);
    field[length] = '\0';
}

}  // namespace Audio
