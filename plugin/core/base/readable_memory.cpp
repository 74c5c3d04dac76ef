/*
 * Decides whether a range can be read by asking the system about its pages, without touching them.
 * IsReadableMemory tries the working-set query for up to four pages and falls back on the region
 * query. A "no" from the first is not final, because a committed page may simply not be resident.
 */
#include "plugin/core/base/readable_memory.h"

#include "platform/win/memory.h"

namespace Vantorel {
namespace {

constexpr uint64_t kPageSize = 4096;
constexpr uint64_t kWorkingSetPages = 4;

// PAGE_GUARD is a modifier bit added to another protection, so it is masked out; PAGE_NOACCESS
// stands alone and is compared whole.
bool Readable(uint32_t protect) { return protect != Win::PAGE_NOACCESS && (protect & Win::PAGE_GUARD) == 0; }

// Few pages: the working-set query, which takes no page faults.
bool ResidentAndReadable(uint64_t firstPage, uint64_t pages) {
    // The caller must keep `pages` within kWorkingSetPages, the size of this array.
    Win::PSAPI_WORKING_SET_EX_INFORMATION entries[kWorkingSetPages];
    for (uint64_t i = 0; i < pages; ++i) {
        entries[i].VirtualAddress = reinterpret_cast<const void*>((firstPage + i) * kPageSize);
    }
    if (!Win::QueryWorkingSetEx(entries, sizeof(entries[0]) * pages)) return false;
    for (uint64_t i = 0; i < pages; ++i) {
        const Win::PSAPI_WORKING_SET_EX_BLOCK& block = entries[i].VirtualAttributes;
        if (!block.Valid || !Readable(block.Win32Protection)) return false;
    }
    return true;
}

// One region query: committed, readable, and reaching past the last byte.
bool RegionCovers(uint64_t start, uint64_t end) {
    Win::MEMORY_BASIC_INFORMATION info;
    const void* address = reinterpret_cast<const void*>(start);
    if (Win::VirtualQuery(address, &info, sizeof info) == 0) return false;
    if (info.State != Win::MEM_COMMIT || !Readable(info.Protect)) return false;
    return reinterpret_cast<uint64_t>(info.BaseAddress) + info.RegionSize >= end;
}

}  // namespace

bool IsReadableMemory(const void* address, uint64_t length) {
    auto start = reinterpret_cast<uint64_t>(address);
    if (start == 0 || start + length < start) return false;
    // The last byte is inclusive: 8 bytes from 0x1FFC end at 0x2003, which makes two pages. A zero
    // length still checks the page of `start`.
    uint64_t last = length == 0 ? start : start + length - 1;
    uint64_t firstPage = start / kPageSize;
    uint64_t pages = last / kPageSize - firstPage + 1;
    if (pages <= kWorkingSetPages && ResidentAndReadable(firstPage, pages)) return true;
    return RegionCovers(start, start + length);
}

}  // namespace Vantorel
