#pragma once
// Loading a module from a file at run time, as LoadLibraryExW does, and the delay-load helper's
// notification hook through which a module binds a lazily imported library to a file of its
// choice. A library is a shared object on this machine; its handle is its load address, as
// GetModuleHandle gives it.
#include <cstdint>

#include "platform/win/modules.h"

namespace Win {

inline constexpr uint32_t LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
inline constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;

// Loads the library at a Windows path (found where the path says; with the altered search path
// its own folder is searched first for the libraries it needs). Null on failure, with
// GetLastError 126 for a missing or unloadable file. Loading a loaded library again gives the
// same handle.
HMODULE LoadLibraryExW(const char16_t* path, void* reserved, uint32_t flags);

// Drops one load of the library. The stand-in keeps the code mapped, as a process whose threads
// may still run in it must.
bool FreeLibrary(HMODULE module);

// The delay-load helper's view: before a lazily imported library is loaded, the module's hook
// gets dliNotePreLoadLibrary with the library's name and may return the module to bind to.
inline constexpr unsigned dliNotePreLoadLibrary = 1;

struct DelayLoadInfo {
    const char* szDll;      // the imported library's name as the import table gives it
    const char* szProcName;  // the entry point whose first call triggers the binding
};

using PfnDliHook = HMODULE (*)(unsigned notification, DelayLoadInfo* info);

// The hook of the calling module's delay-load helper (one per process here).
void SetDelayLoadNotifyHook(PfnDliHook hook);

// What the helper does on the first call of a delay-loaded entry point: asks the hook for the
// module, else loads the library by name from the default search path (the program's folder);
// then resolves the entry point. Null when either step fails.
void* ResolveDelayLoadedImport(const char* library, const char* entryPoint);

}  // namespace Win
