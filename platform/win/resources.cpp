/*
 * Keeps one table of resources behind a mutex. AddModuleResource enters a block under the module
 * that holds its bytes; FindResource returns the address of the matching entry as the handle, from
 * which the other calls read pointer and size without the lock. That works because entries are not
 * changed or removed once added.
 */
#include "platform/win/resources.h"

#include <list>
#include <mutex>
#include <string>

#include "platform/win/ascii.h"

namespace Win {

struct ResourceEntry {
    HMODULE module;
    std::string name;
    std::string type;
    const unsigned char* bytes;
    size_t size;
};

namespace {

struct ResourceTable {
    std::mutex mutex;
    std::list<ResourceEntry> entries;  // stable addresses: each entry is its resource's handle
};

// Never destroyed: resources live as long as their modules.
ResourceTable& Table() {
    // Built on first use, so a module that announces a resource while starting finds it ready.
    static auto* table = new ResourceTable();
    return *table;
}

}  // namespace

bool AddModuleResource(std::string_view name, std::string_view type, const unsigned char* bytes, size_t size) {
    HMODULE module = GetModuleHandleFromAddress(bytes);
    ResourceTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The names are copied but the bytes are not, so the block must outlive its entry's use.
    table.entries.push_back({module, std::string(name), std::string(type), bytes, size});
    return true;
}

HRSRC FindResource(HMODULE module, std::string_view name, std::string_view type) {
    if (module == nullptr) module = GetModuleHandle(nullptr);
    ResourceTable& table = Table();
    std::lock_guard lock(table.mutex);
    bool typeFound = false;
    for (const ResourceEntry& entry : table.entries) {
        // Entries of other modules are skipped before typeFound is set, so the error speaks of
        // this module alone; among duplicates the earliest added wins.
        if (entry.module != module || !EqualIgnoringAsciiCase(entry.type, type)) continue;
        typeFound = true;
        if (EqualIgnoringAsciiCase(entry.name, name)) {
            SetLastError(ERROR_SUCCESS);
            return &entry;
        }
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return resource;
}

const void* LockResource(HGLOBAL loaded) {
    // The cast back is valid because LoadResource hands on the ResourceEntry pointer itself.
    return loaded == nullptr ? nullptr : static_cast<const ResourceEntry*>(loaded)->bytes;
}

uint32_t SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<uint32_t>(resource->size);
}

}  // namespace Win
