// SDL2 audio behind the miniaudio calls, in real time. SDL chooses its driver from its own
// environment (SDL_AUDIODRIVER): on a machine without a sound card its "disk" driver reads
// capture from SDL_DISKAUDIOFILEIN and writes playback to SDL_DISKAUDIOFILE, and its "dummy"
// driver is silent. Devices take 32-bit float samples in the machine's byte order.
#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "platform/audio/backend.h"

namespace Audio {
namespace {

int IsCapture(ma_device_type type) { return type == ma_device_type_capture ? 1 : 0; }

// Playback and capture indexes both start at 0, so the prefix keeps the ids apart: capture device
// 0 is "sdl-in-0". The id follows SDL's index and holds only while SDL's list stays the same.
std::string IdText(ma_device_type type, int index) {
    return std::string(type == ma_device_type_capture ? "sdl-in-" : "sdl-out-") + std::to_string(index);
}

// One SDL audio device. The constructor only stores the request; OpenDevice does the part that can
// fail and must succeed before Start or Stop. SDL keeps `this` for its callback, so the object
// must not move while open.
class SdlDevice final : public DeviceBackend {
public:
    SdlDevice(const DeviceRequest& request, std::string name) : request_(request), name_(std::move(name)) {}

    ~SdlDevice() override {
        // SDL returns 0 when opening fails, so 0 means there is nothing to close.
        if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a running callback
    }

    ma_result OpenDevice() {
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(request_.sampleRate);
        wanted.format = AUDIO_F32SYS;
        // SDL takes the channel count in 8 bits and the period in 16, so the request has to stay
        // within 255 channels and 65535 frames.
        wanted.channels = static_cast<Uint8>(request_.channels);
        wanted.samples = static_cast<Uint16>(request_.periodFrames);
        wanted.callback = &SdlDevice::OnAudio;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // A null name makes SDL open its default device.
        const char* name = name_.empty() ? nullptr : name_.c_str();
        // The final 0 allows no changes to the wanted format, so SDL converts where needed and
        // OnAudio can count with the requested channels.
        id_ = SDL_OpenAudioDevice(name, IsCapture(request_.type), &wanted, &obtained, 0);
        return id_ == 0 ? MA_FAILED_TO_OPEN_BACKEND_DEVICE : MA_SUCCESS;
    }

    ma_result Start() override {
        // SDL opens devices paused, so no callback runs before this. The call returns no result,
        // hence the status check.
        SDL_PauseAudioDevice(id_, 0);
        return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING ? MA_SUCCESS : MA_FAILED_TO_START_BACKEND_DEVICE;
    }

    ma_result Stop() override {
        SDL_PauseAudioDevice(id_, 1);
        SDL_LockAudioDevice(id_);  // a callback under way has returned once the lock is ours
        SDL_UnlockAudioDevice(id_);
        return MA_SUCCESS;
    }

    std::optional<std::string> Name() override {
        if (!name_.empty()) return name_;
        const char* driver = SDL_GetCurrentAudioDriver();
        // An empty name means the default device was opened, so a name is made from the driver:
        // "SDL disk default" for "disk".
        return std::string("SDL ") + (driver != nullptr ? driver : "audio") + " default";
    }

private:
    static void OnAudio(void* self, Uint8* stream, int length) {
        auto* device = static_cast<SdlDevice*>(self);
        ma_device* target = device->request_.device;
        // `length` is in bytes: 3840 bytes with 2 channels are 3840 / (4 * 2) = 480 frames.
        auto frames = static_cast<ma_uint32>(static_cast<size_t>(length) / (sizeof(float) * device->request_.channels));
        if (device->request_.type == ma_device_type_capture) {
            target->onData(target, nullptr, stream, frames);
            return;
        }
        // SDL2 does not promise a cleared buffer; zero bytes are 0.0f, so whatever the callback
        // leaves unwritten plays as silence.
        std::memset(stream, 0, static_cast<size_t>(length));
        target->onData(target, stream, nullptr, frames);
    }

    // A copy, because the caller's request ends with ma_device_init. It never changes afterwards,
    // so the audio thread reads it without a lock.
    const DeviceRequest request_;
    const std::string name_;
    SDL_AudioDeviceID id_ = 0;
};

class SdlContext final : public ContextBackend {
public:
    // Balances the SDL_InitSubSystem call in MakeSdlContext. Devices have to be closed before
    // their context goes.
    ~SdlContext() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    void Enumerate(const DeviceVisitor& visit) override {
        for (ma_device_type type : {ma_device_type_playback, ma_device_type_capture}) {
            int count = SDL_GetNumAudioDevices(IsCapture(type));
            for (int i = 0; i < count; ++i) {
                const char* name = SDL_GetAudioDeviceName(i, IsCapture(type));
                // A device without a name is skipped, but its index still counts, so the ids match
                // those NameOf rebuilds.
                if (name == nullptr) continue;
                ma_device_info info{};
                CopyName(info.id.custom, IdText(type, i));
                CopyName(info.name, name);
                if (!visit(type, info)) return;
            }
        }
    }

    // SDL opens devices by name, so an id is first turned back into one. Without an id the name
    // stays empty, which selects the default; an id no longer in the list gives MA_NO_DEVICE.
    std::unique_ptr<DeviceBackend> Open(const DeviceRequest& request, ma_result& error) override {
        std::string name;
        if (request.id != nullptr) {
            std::optional<std::string> found = NameOf(request.type, request.id->custom);
            if (!found) {
                error = MA_NO_DEVICE;
                return nullptr;
            }
            name = *found;
        }
        auto device = std::make_unique<SdlDevice>(request, name);
        error = device->OpenDevice();
        if (error != MA_SUCCESS) return nullptr;
        return device;
    }

private:
    // Rebuilds the id text for each index and compares, so it has to number devices exactly as
    // Enumerate does.
    static std::optional<std::string> NameOf(ma_device_type type, const std::string& id) {
        int count = SDL_GetNumAudioDevices(IsCapture(type));
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, IsCapture(type));
            if (name != nullptr && IdText(type, i) == id) return std::string(name);
        }
        return std::nullopt;
    }
};

}  // namespace

std::unique_ptr<ContextBackend> MakeSdlContext(ma_result& error) {
    // The context is created only after this succeeds, so its destructor never releases a
    // subsystem that was not acquired.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = MA_FAILED_TO_INIT_BACKEND;
        return nullptr;
    }
    return std::make_unique<SdlContext>();
}

}  // namespace Audio
