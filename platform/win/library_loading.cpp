#include "platform/win/library_loading.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/paths.h"
#include "platform/win/text.h"

namespace Win {
namespace {

std::atomic<PfnDliHook> delayLoadHook{nullptr};

struct PathSearch {
    std::string wanted;
    HMODULE found = nullptr;
};

int MatchPath(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<PathSearch*>(data);
    if (info->dlpi_name == nullptr || search->wanted != info->dlpi_name) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
        search->found = reinterpret_cast<HMODULE>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        return 1;
    }
    return 0;
}

// The load address of the object loaded from `hostPath`, as GetModuleHandle reports modules.
HMODULE LoadAddressOf(const std::string& hostPath) {
    PathSearch search{hostPath};
    dl_iterate_phdr(MatchPath, &search);
    return search.found;
}

}  // namespace

HMODULE LoadLibraryExW(const char16_t* path, void*, uint32_t) {
    std::optional<std::filesystem::path> host = path ? ToHostPath(Narrow(path)) : std::nullopt;
    std::error_code error;
    if (!host || !std::filesystem::is_regular_file(*host, error)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The libraries a runtime needs are found beside it through its own run path, which is what
    // the altered search path gives on Windows.
    std::string file = std::filesystem::absolute(*host, error).lexically_normal().string();
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    link_map* loaded = nullptr;
    if (!library || dlinfo(library, RTLD_DI_LINKMAP, &loaded) != 0 || !loaded) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A file loaded before through another path (a link, another folder) is the same module,
    // listed under the path of its first load.
    HMODULE module = LoadAddressOf(loaded->l_name);
    if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

bool FreeLibrary(HMODULE module) { return module != nullptr; }

void SetDelayLoadNotifyHook(PfnDliHook hook) { delayLoadHook.store(hook); }

void* ResolveDelayLoadedImport(const char* library, const char* entryPoint) {
    DelayLoadInfo info{library, entryPoint};
    HMODULE module = nullptr;
    if (PfnDliHook hook = delayLoadHook.load()) module = hook(dliNotePreLoadLibrary, &info);
    if (!module) {
        std::string program = GetModuleFileName(nullptr);
        std::string folder = program.substr(0, program.find_last_of('\\') + 1);
        module = LoadLibraryExW(Widen(folder + library).c_str(), nullptr, 0);
    }
    return module ? GetProcAddress(module, entryPoint) : nullptr;
}

}  // namespace Win
