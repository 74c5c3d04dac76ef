#pragma once
// COM apartments and a window's shell property store, as far as a program brands its window
// for the taskbar: CoInitializeEx / CoUninitialize per thread, SHGetPropertyStoreForWindow with
// IPropertyStore (SetValue, Commit, Release), wide-text PROPVARIANTs and the four application
// user model keys. Committed values land in the window's record (window.h).
#include <cstdint>

#include "platform/win/window.h"

namespace Win {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
inline constexpr HRESULT HRESULT_INVALID_WINDOW = static_cast<HRESULT>(0x80070578);
inline bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline bool FAILED(HRESULT result) { return result < 0; }

inline constexpr uint32_t COINIT_APARTMENTTHREADED = 0x2;
inline constexpr uint32_t COINIT_MULTITHREADED = 0x0;

// S_OK on the thread's first call, S_FALSE on a later one of the same model,
// RPC_E_CHANGED_MODE (nothing counted) for another model. Each success needs a CoUninitialize.
HRESULT CoInitializeEx(void* reserved, uint32_t coInit);
void CoUninitialize();

// Whether the calling thread has initialised COM; the calls that need an apartment check it.
bool ComInitialisedOnThisThread();

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    bool operator==(const GUID&) const = default;
};

struct PROPERTYKEY {
    GUID fmtid;
    uint32_t pid;
    bool operator==(const PROPERTYKEY&) const = default;
};

// The store's interface id and the application user model property set, as the shell has them.
inline constexpr GUID IID_IPropertyStore = {0x886d8eeb, 0x8cf2, 0x4446, {0x8d, 0x02, 0xcd, 0xba, 0x1d, 0xbd, 0xcf, 0x99}};
inline constexpr GUID kAppUserModelPropertySet = {0x9f4c2855, 0x9f79, 0x4b39, {0xa8, 0xd0, 0xe1, 0xd4, 0x2d, 0xe1, 0xd5, 0xf3}};
inline constexpr PROPERTYKEY PKEY_AppUserModel_ID = {kAppUserModelPropertySet, 5};
inline constexpr PROPERTYKEY PKEY_AppUserModel_RelaunchCommand = {kAppUserModelPropertySet, 2};
inline constexpr PROPERTYKEY PKEY_AppUserModel_RelaunchIconResource = {kAppUserModelPropertySet, 3};
inline constexpr PROPERTYKEY PKEY_AppUserModel_RelaunchDisplayNameResource = {kAppUserModelPropertySet, 4};

inline constexpr uint16_t VT_EMPTY = 0;
inline constexpr uint16_t VT_LPWSTR = 31;

struct PROPVARIANT {
    uint16_t vt = VT_EMPTY;
    char16_t* pwszVal = nullptr;
};

// A VT_LPWSTR value holding a copy of `text`; PropVariantClear frees it.
HRESULT InitPropVariantFromString(const char16_t* text, PROPVARIANT* value);
HRESULT PropVariantClear(PROPVARIANT* value);

class IPropertyStore {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Only VT_LPWSTR values are kept; others are E_INVALIDARG.
    virtual HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) = 0;
    // Hands the values set so far to the window.
    virtual HRESULT Commit() = 0;

protected:
    virtual ~IPropertyStore() = default;
};

// The store of a live window on a thread with COM initialised; *store is released by the caller.
HRESULT SHGetPropertyStoreForWindow(HWND window, const GUID& riid, void** store);

// The canonical name of a key ("System.AppUserModel.ID"), as window records keep them.
const char* PropertyKeyName(const PROPERTYKEY& key);

}  // namespace Win
