#pragma once
// The calls of the miniaudio library that the plug-in's voice makes, with miniaudio's names and
// shapes: a context over one backend, device enumeration, and capture and playback devices whose
// data callback runs on the device's own thread. The caller owns the context and device records
// (as with miniaudio, they are plain structures it allocates); the library keeps its state behind
// the pointers inside them.
//
// On this machine every backend request (the plug-in asks for WASAPI only) maps to the backend
// the process chose with Audio::UseBackend (audio_control.h): the fake devices that a host or a
// test defines and drives, or SDL2 audio. Only 32-bit float samples are offered.
#include <cstddef>
#include <cstdint>

using ma_uint32 = uint32_t;
using ma_bool32 = uint32_t;
using ma_result = int;

inline constexpr ma_bool32 MA_TRUE = 1;
inline constexpr ma_bool32 MA_FALSE = 0;

// The results this layer gives; every failure is negative.
inline constexpr ma_result MA_SUCCESS = 0;
inline constexpr ma_result MA_ERROR = -1;
inline constexpr ma_result MA_INVALID_ARGS = -2;
inline constexpr ma_result MA_INVALID_OPERATION = -3;
inline constexpr ma_result MA_FORMAT_NOT_SUPPORTED = -200;
inline constexpr ma_result MA_NO_BACKEND = -203;
inline constexpr ma_result MA_NO_DEVICE = -204;
inline constexpr ma_result MA_FAILED_TO_INIT_BACKEND = -300;
inline constexpr ma_result MA_FAILED_TO_OPEN_BACKEND_DEVICE = -301;
inline constexpr ma_result MA_FAILED_TO_START_BACKEND_DEVICE = -302;

enum ma_backend { ma_backend_wasapi, ma_backend_null };

enum ma_device_type { ma_device_type_playback = 1, ma_device_type_capture = 2 };

enum ma_format { ma_format_unknown = 0, ma_format_f32 = 5 };

// A device's id as enumeration reports it; only meaningful to the context that listed it.
union ma_device_id {
    char16_t wasapi[64];
    char custom[64];
};

struct ma_device_info {
    ma_device_id id;
    char name[256];
    ma_bool32 isDefault;
};

struct ma_context {
    ma_backend backend;
    void* pBackendData;  // the library's
};

struct ma_device;

// Runs on the device's thread once per period: playback fills pOutput (interleaved frames),
// capture reads pInput; the other pointer is null.
using ma_device_data_proc = void (*)(ma_device* pDevice, void* pOutput, const void* pInput, ma_uint32 frameCount);

// Called under the context's enumeration lock for each device; return MA_FALSE to stop.
using ma_enum_devices_callback_proc = ma_bool32 (*)(ma_context* pContext, ma_device_type deviceType,
                                                    const ma_device_info* pInfo, void* pUserData);

struct ma_device_config {
    ma_device_type deviceType;
    ma_uint32 sampleRate;
    ma_uint32 periodSizeInFrames;        // wins over the milliseconds when set
    ma_uint32 periodSizeInMilliseconds;  // 10 when neither is set
    ma_device_data_proc dataCallback;
    void* pUserData;
    struct {
        const ma_device_id* pDeviceID;  // null: the system default
        ma_format format;
        ma_uint32 channels;
    } playback, capture;
};

struct ma_device {
    ma_context* pContext;
    ma_device_type type;
    ma_uint32 sampleRate;
    ma_device_data_proc onData;
    void* pUserData;
    struct {
        ma_format format;
        ma_uint32 channels;
    } playback, capture;
    void* pBackendData;  // the library's
};

// `backends` lists the backends to try in order (null or none: the platform's choice).
ma_result ma_context_init(const ma_backend backends[], ma_uint32 backendCount, const void* pConfig,
                          ma_context* pContext);
ma_result ma_context_uninit(ma_context* pContext);
// Playback devices first, then capture devices, each in the backend's order.
ma_result ma_context_enumerate_devices(ma_context* pContext, ma_enum_devices_callback_proc callback, void* pUserData);

ma_device_config ma_device_config_init(ma_device_type deviceType);
ma_result ma_device_init(ma_context* pContext, const ma_device_config* pConfig, ma_device* pDevice);
// Stops the device when it runs (waiting for its callback to return) and frees it.
void ma_device_uninit(ma_device* pDevice);
ma_result ma_device_start(ma_device* pDevice);
ma_result ma_device_stop(ma_device* pDevice);
// The device's name as the backend reports it, cut to nameCap - 1 bytes and terminated.
ma_result ma_device_get_name(ma_device* pDevice, ma_device_type type, char* pName, size_t nameCap,
                             size_t* pLengthNotIncludingNullTerminator);
