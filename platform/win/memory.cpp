#include "platform/win/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace Win {
namespace {

struct MapEntry {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uint32_t protect = 0;
};

uint32_t ProtectionOf(const char perms[4]) {
    bool read = perms[0] == 'r';
    bool write = perms[1] == 'w';
    bool execute = perms[2] == 'x';
    if (execute) return write ? PAGE_EXECUTE_READWRITE : (read ? PAGE_EXECUTE_READ : PAGE_EXECUTE);
    if (write) return PAGE_READWRITE;
    return read ? PAGE_READONLY : PAGE_NOACCESS;
}

// The map entry holding the address, or else the next one above it (for the free gap's end).
struct Lookup {
    std::optional<MapEntry> holding;
    uintptr_t nextStart = 0;  // 0 when nothing lies above
};

Lookup FindInMaps(uintptr_t address) {
    Lookup lookup;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return lookup;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) != 3) continue;
        if (address >= end) continue;
        if (address >= start) {
            lookup.holding = MapEntry{start, end, ProtectionOf(perms)};
        } else {
            lookup.nextStart = start;
        }
        break;
    }
    std::fclose(maps);
    return lookup;
}

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

size_t VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, size_t length) {
    if (info == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION)) return 0;
    auto at = reinterpret_cast<uintptr_t>(address);
    uintptr_t page = at & ~(PageSize() - 1);
    Lookup lookup = FindInMaps(at);
    *info = MEMORY_BASIC_INFORMATION{};
    info->BaseAddress = reinterpret_cast<const void*>(page);
    if (lookup.holding) {
        info->AllocationBase = reinterpret_cast<const void*>(lookup.holding->start);
        info->RegionSize = lookup.holding->end - page;
        info->State = MEM_COMMIT;
        info->Protect = lookup.holding->protect;
        return sizeof(MEMORY_BASIC_INFORMATION);
    }
    info->State = MEM_FREE;
    info->RegionSize = lookup.nextStart != 0 ? lookup.nextStart - page : PageSize();
    return sizeof(MEMORY_BASIC_INFORMATION);
}

bool QueryWorkingSetEx(PSAPI_WORKING_SET_EX_INFORMATION* entries, size_t sizeInBytes) {
    if (entries == nullptr) return false;
    size_t count = sizeInBytes / sizeof(PSAPI_WORKING_SET_EX_INFORMATION);
    uintptr_t pageSize = PageSize();
    for (size_t i = 0; i < count; ++i) {
        PSAPI_WORKING_SET_EX_INFORMATION& entry = entries[i];
        entry.VirtualAttributes = PSAPI_WORKING_SET_EX_BLOCK{};
        uintptr_t page = reinterpret_cast<uintptr_t>(entry.VirtualAddress) & ~(pageSize - 1);
        unsigned char resident = 0;
        // Fails for a page that is not mapped at all: not valid.
        if (mincore(reinterpret_cast<void*>(page), pageSize, &resident) != 0 || (resident & 1) == 0) continue;
        Lookup lookup = FindInMaps(page);
        if (!lookup.holding) continue;
        entry.VirtualAttributes.Valid = true;
        entry.VirtualAttributes.Win32Protection = lookup.holding->protect;
    }
    return true;
}

}  // namespace Win
