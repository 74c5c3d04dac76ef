/*
 * Answers the two Windows memory queries from the process's current mappings. Both round the
 * address down to its page, look up the mapping and translate its access bits into a PAGE_ value;
 * the working-set query first asks mincore whether the page is resident. A guard object at the top
 * of each adds to two process-wide counters on return.
 */
#include "platform/win/memory.h"

#include <atomic>
#include <chrono>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/win/memory_map.h"

namespace Win {
namespace {

// PAGE_ values are alternatives, not bits to combine, so execute is tested first and then write.
// Write access without read has no value of its own and is reported as read-write.
uint32_t ProtectionOf(const Mapping& mapping) {
    if (mapping.execute) return mapping.write ? PAGE_EXECUTE_READWRITE : (mapping.read ? PAGE_EXECUTE_READ : PAGE_EXECUTE);
    if (mapping.write) return PAGE_READWRITE;
    return mapping.read ? PAGE_READONLY : PAGE_NOACCESS;
}

// Relaxed order is enough because the totals guard no other data; a reader may see a call counted
// before its time is added.
std::atomic<uint64_t> queriesMade{0};
std::atomic<uint64_t> queryNanoseconds{0};

// One query counted, with its time, when it returns.
class CountedQuery {
public:
    CountedQuery() : start_(std::chrono::steady_clock::now()) {}
    // Runs on whichever return the query takes, so calls refused for a null or short buffer count
    // too.
    ~CountedQuery() {
        auto took = std::chrono::steady_clock::now() - start_;
        queriesMade.fetch_add(1, std::memory_order_relaxed);
        queryNanoseconds.fetch_add(static_cast<uint64_t>(std::chrono::nanoseconds(took).count()),
                                   std::memory_order_relaxed);
    }
    CountedQuery(const CountedQuery&) = delete;
    CountedQuery& operator=(const CountedQuery&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
};

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

size_t VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, size_t length) {
    CountedQuery counted;
    if (info == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION)) return 0;
    auto at = reinterpret_cast<uintptr_t>(address);
    // The mask relies on the page size being a power of two: with 4096, 0x12345 becomes 0x12000.
    uintptr_t page = at & ~(PageSize() - 1);
    MapLookup lookup = LookUpMapping(at);
    *info = MEMORY_BASIC_INFORMATION{};
    info->BaseAddress = reinterpret_cast<const void*>(page);
    if (lookup.holding) {
        info->AllocationBase = reinterpret_cast<const void*>(lookup.holding->start);
        // Measured from the queried page, not from the mapping's start: 0x10000-0x14000 queried at
        // 0x11234 gives 0x3000.
        info->RegionSize = lookup.holding->end - page;
        info->State = MEM_COMMIT;
        info->Protect = ProtectionOf(*lookup.holding);
        return sizeof(MEMORY_BASIC_INFORMATION);
    }
    info->State = MEM_FREE;
    // With no mapping above there is no end to measure to, so a single page is reported.
    info->RegionSize = lookup.nextStart != 0 ? lookup.nextStart - page : PageSize();
    return sizeof(MEMORY_BASIC_INFORMATION);
}

bool QueryWorkingSetEx(PSAPI_WORKING_SET_EX_INFORMATION* entries, size_t sizeInBytes) {
    CountedQuery counted;
    if (entries == nullptr) return false;
    size_t count = sizeInBytes / sizeof(PSAPI_WORKING_SET_EX_INFORMATION);
    uintptr_t pageSize = PageSize();
    for (size_t i = 0; i < count; ++i) {
        PSAPI_WORKING_SET_EX_INFORMATION& entry = entries[i];
        // Reset first, so that each continue below leaves the entry not valid even when the caller
        // reuses the array.
        entry.VirtualAttributes = PSAPI_WORKING_SET_EX_BLOCK{};
        uintptr_t page = reinterpret_cast<uintptr_t>(entry.VirtualAddress) & ~(pageSize - 1);
        unsigned char resident = 0;
        // Fails for a page that is not mapped at all: not valid.
        if (mincore(reinterpret_cast<void*>(page), pageSize, &resident) != 0 || (resident & 1) == 0) continue;
        MapLookup lookup = LookUpMapping(page);
        // The page can be unmapped by another thread after mincore answered; the entry then stays
        // not valid.
        if (!lookup.holding) continue;
        entry.VirtualAttributes.Valid = true;
        entry.VirtualAttributes.Win32Protection = ProtectionOf(*lookup.holding);
    }
    return true;
}

uint64_t MemoryQueriesMade() { return queriesMade.load(std::memory_order_relaxed); }

uint64_t MemoryQueryNanoseconds() { return queryNanoseconds.load(std::memory_order_relaxed); }

}  // namespace Win
