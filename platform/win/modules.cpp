/*
 * Presents two kinds of modules through one handle type: objects the dynamic linker has loaded,
 * whose handle is the start of their first loadable segment, and registered ones, whose handle is
 * the address of their record in a table. Lookups by name, path and export try the table first and
 * then ask the dynamic linker. The program is the special case throughout: the linker lists it
 * without a name, so its path comes from /proc/self/exe.
 */
#include "platform/win/modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <mutex>

#include "platform/win/paths.h"

namespace Win {
namespace {

struct RegisteredModule {
    std::string windowsPath;
    std::vector<ModuleExport> exports;
};

struct ModuleTable {
    std::mutex mutex;
    std::list<RegisteredModule> modules;  // stable addresses: each record is its module's handle
};

// Never destroyed: as on Windows, a worker thread may still list modules while the process ends.
ModuleTable& Table() {
    static auto* table = new ModuleTable();
    return *table;
}

// Compares addresses without dereferencing the handle, so a handle of either kind, or null, may be
// passed. The result stays usable after the lock is released because records are neither moved,
// changed nor removed.
const RegisteredModule* FindRegistered(HMODULE module) {
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const RegisteredModule& entry : table.modules) {
        if (&entry == module) return &entry;
    }
    return nullptr;
}

// Accepts both separators, since registered paths are Windows texts and the linker's are host
// paths. A text without a separator is returned whole.
std::string FileNameOf(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Folds only A to Z, by adding 32 ('A' 65 becomes 'a' 97); other bytes, such as those of UTF-8
// letters, must match exactly.
bool SameFileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string ProgramPath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// The host file of a loaded module; the program's own when the module is the program.
std::string HostFileOf(HMODULE module) {
    Dl_info info{};
    if (!dladdr(module, &info) || !info.dli_fbase) return {};
    // The name dladdr reports for the program need not be a full path, so the link is read
    // instead.
    if (info.dli_fbase == GetModuleHandle(nullptr)) return ProgramPath();
    return info.dli_fname ? info.dli_fname : "";
}

struct PhdrSearch {
    const char* wanted;  // null: the program
    HMODULE found;
};

// The load address of a loaded object: where its first segment starts.
HMODULE LoadAddress(const dl_phdr_info* info) {
    // ELF lists loadable segments by ascending address, so the first is the lowest. A program
    // linked at the fixed address 0x400000 has dlpi_addr 0 and gets its handle from p_vaddr alone.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            return reinterpret_cast<HMODULE>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        }
    }
    return nullptr;
}

// Returning 0 moves dl_iterate_phdr on to the next object; 1 ends the walk with the result in the
// search record.
int MatchLoadedObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<PhdrSearch*>(data);
    bool isProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
    if (search->wanted == nullptr) {
        if (!isProgram) return 0;
        search->found = LoadAddress(info);
        return 1;
    }
    std::string path = isProgram ? ProgramPath() : info->dlpi_name;
    if (!SameFileName(FileNameOf(path), search->wanted)) return 0;
    search->found = LoadAddress(info);
    return 1;
}

// Shared objects with a file of their own (the kernel's vDSO has none).
int CollectLibraries(dl_phdr_info* info, size_t, void* data) {
    // The slash test also skips the nameless program, which EnumProcessModules has already put
    // first.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] != '/') return 0;
    if (HMODULE base = LoadAddress(info)) static_cast<std::vector<HMODULE>*>(data)->push_back(base);
    return 0;
}

struct ImageSearch {
    HMODULE module;
    uint64_t size;
};

int MeasureImage(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ImageSearch*>(data);
    if (LoadAddress(info) != search->module) return 0;
    uint64_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        // Takes the highest segment end, with p_memsz so that zero-filled data counts. Segments at
        // 0 of 0x1000 bytes and at 0x3000 of 0x800 bytes span 0x3800, the gap included.
        if (segment.p_type == PT_LOAD) end = std::max<uint64_t>(end, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    search->size = end - reinterpret_cast<uint64_t>(search->module);
    return 1;
}

}  // namespace

uint64_t ModuleImageSize(HMODULE module) {
    if (!module) return 0;
    ImageSearch search{module, 0};
    dl_iterate_phdr(MeasureImage, &search);
    // A registered module's handle matches no loaded object, so its size stays 0.
    return search.size;
}

HMODULE GetModuleHandleFromAddress(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info)) return nullptr;
    return info.dli_fbase;
}

HMODULE GetModuleHandle(const char* fileName) {
    // A registered module takes precedence over a loaded library of the same file name. A null
    // name skips the table, as the program is not in it.
    if (fileName) {
        ModuleTable& table = Table();
        std::lock_guard lock(table.mutex);
        for (const RegisteredModule& entry : table.modules) {
            if (SameFileName(FileNameOf(entry.windowsPath), fileName)) return &entry;
        }
    }
    PhdrSearch search{fileName, nullptr};
    dl_iterate_phdr(MatchLoadedObject, &search);
    return search.found;
}

std::string GetModuleFileName(HMODULE module) {
    if (const RegisteredModule* registered = FindRegistered(module)) return registered->windowsPath;
    std::string hostFile = module ? HostFileOf(module) : ProgramPath();
    if (hostFile.empty()) return {};
    return ToWindowsPath(hostFile);
}

void* GetProcAddress(HMODULE module, const char* exportName) {
    if (const RegisteredModule* registered = FindRegistered(module)) {
        for (const ModuleExport& entry : registered->exports) {
            if (entry.name == exportName) return entry.address;
        }
        // The search ends here even without a match: a record's address means nothing to the
        // dynamic linker.
        return nullptr;
    }
    if (!module) return nullptr;
    // dlopen takes a null path for the program, so an empty host file counts as failure only for
    // other modules.
    bool isProgram = module == GetModuleHandle(nullptr);
    std::string hostFile = isProgram ? std::string() : HostFileOf(module);
    if (!isProgram && hostFile.empty()) return nullptr;
    // A handle of an object that is loaded already; dlclose only drops the count we took.
    void* handle = dlopen(isProgram ? nullptr : hostFile.c_str(), RTLD_NOLOAD | RTLD_LAZY);
    if (!handle) return nullptr;
    void* address = dlsym(handle, exportName);
    dlclose(handle);
    return address;
}

bool EnumProcessModules(HMODULE* modules, uint32_t bytes, uint32_t* bytesNeeded) {
    std::vector<HMODULE> all{GetModuleHandle(nullptr)};
    dl_iterate_phdr(CollectLibraries, &all);
    {
        ModuleTable& table = Table();
        std::lock_guard lock(table.mutex);
        for (const RegisteredModule& entry : table.modules) all.push_back(&entry);
    }
    // The full size is reported even when the buffer is smaller, so a caller can enlarge it and
    // ask again. With 8-byte handles and five modules this is 40, while a 16-byte buffer receives
    // the first two.
    if (bytesNeeded) *bytesNeeded = static_cast<uint32_t>(all.size() * sizeof(HMODULE));
    size_t room = modules ? bytes / sizeof(HMODULE) : 0;
    for (size_t i = 0; i < all.size() && i < room; ++i) modules[i] = all[i];
    return true;
}

// Registering the same path twice gives two records with different handles; GetModuleHandle then
// finds the earlier one.
HMODULE RegisterModule(std::string windowsPath, std::vector<ModuleExport> exports) {
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.modules.push_back({std::move(windowsPath), std::move(exports)});
    return &table.modules.back();
}

}  // namespace Win
