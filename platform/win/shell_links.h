#pragma once
// Shell links (.lnk files) as a program makes them: CoCreateInstance of the shell link class for
// IShellLinkW, the application user model id through the link's property store, and
// IPersistFile::Save. This machine has no Explorer to read the binary link format, so a saved
// link is a small JSON descriptor with the same fields: "target", "arguments", "workingFolder",
// "iconLocation", "iconIndex", "description" and "appUserModelId" (null when none was committed).
#include <cstdint>

#include "platform/win/shell_properties.h"

namespace Win {

inline constexpr GUID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

// The HRESULT that carries a system error code.
inline HRESULT HRESULT_FROM_WIN32(DWORD error) {
    return error == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

class IShellLinkW {
public:
    // IID_IPersistFile and IID_IPropertyStore (also IID_IShellLinkW) of the same link.
    virtual HRESULT QueryInterface(const GUID& riid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT SetPath(const char16_t* file) = 0;
    virtual HRESULT SetArguments(const char16_t* arguments) = 0;
    virtual HRESULT SetWorkingDirectory(const char16_t* folder) = 0;
    virtual HRESULT SetIconLocation(const char16_t* iconPath, int iconIndex) = 0;
    virtual HRESULT SetDescription(const char16_t* description) = 0;

protected:
    virtual ~IShellLinkW() = default;
};

class IPersistFile {
public:
    virtual HRESULT QueryInterface(const GUID& riid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Writes the link to the file (created or replaced; its folder must exist) through the file
    // calls of files.h; a failure is HRESULT_FROM_WIN32 of their error.
    virtual HRESULT Save(const char16_t* fileName, bool remember) = 0;

protected:
    virtual ~IPersistFile() = default;
};

// Only the shell link class exists (REGDB_E_CLASSNOTREG for others); CO_E_NOTINITIALIZED on a
// thread without COM.
HRESULT CoCreateInstance(const GUID& clsid, void* outer, uint32_t context, const GUID& riid, void** object);

}  // namespace Win
