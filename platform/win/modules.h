#pragma once
// Modules of the process as Windows names them. A module handle is the module's load address,
// as on Windows. Shared libraries and the program are the process's modules; a host program may
// also register a module that lives inside it without a file of its own (the stand-in game
// offers the loader's library "RED4ext.dll" this way), which the lookups below find like any
// other.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Win {

using HMODULE = const void*;

// The module that holds the address (code or data); null when no module does.
HMODULE GetModuleHandleFromAddress(const void* address);

// The loaded module whose file name (without folder) equals `fileName` without regard to ASCII
// case; null when none is loaded. A null name gives the process's program.
HMODULE GetModuleHandle(const char* fileName);

// How many bytes the module's image spans from its handle (SizeOfImage of its header); 0 when the
// module is unknown or has no image of its own.
uint64_t ModuleImageSize(HMODULE module);

// The module's full path as a Windows text; a null module gives the process's program. Empty
// when the module is unknown.
std::string GetModuleFileName(HMODULE module);

// The address of the module's export by name; null when it has none.
void* GetProcAddress(HMODULE module, const char* exportName);

struct ModuleExport {
    std::string name;
    void* address;
};

// The modules of the process, the program first, as EnumProcessModules lists them: fills up to
// `bytes` / sizeof(HMODULE) handles and sets *bytesNeeded to the size the whole list takes.
bool EnumProcessModules(HMODULE* modules, uint32_t bytes, uint32_t* bytesNeeded);

// Registers an in-process module under a Windows path (its file name is what GetModuleHandle
// matches) with its exports. Returns its handle. It stays registered for the life of the process.
HMODULE RegisterModule(std::string windowsPath, std::vector<ModuleExport> exports);

}  // namespace Win
