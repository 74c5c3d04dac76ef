/*
 * Checks the memory queries, and the map lookup beneath them, on pages that the tests lay out
 * themselves. Changing the access of single pages with mprotect and cutting others off with munmap
 * gives regions whose borders are known exactly. The last test compares two ways of getting the
 * same answer, so it needs no expected addresses of its own.
 */
#include "platform/win/memory.h"

#include "platform/win/memory_map.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

namespace Win {
namespace {

// The layouts count in pages of this size, and mprotect and munmap need addresses aligned to the
// real one.
constexpr size_t kPage = 4096;

TEST(MemoryQueries, RegionsFollowTheProcessMemoryMap) {
    auto* base = static_cast<uint8_t*>(mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    // Changing the middle page splits the mapping, and removing the last leaves a gap: read-write,
    // no access, free.
    ASSERT_EQ(mprotect(base + kPage, kPage, PROT_NONE), 0);
    ASSERT_EQ(munmap(base + 2 * kPage, kPage), 0);

    MEMORY_BASIC_INFORMATION info;
    // Offset 10 shows the rounding down to the page. The region is one page long because the
    // access changes after it; a neighbour below that merged with it would not matter, as the size
    // counts from the queried page.
    ASSERT_EQ(VirtualQuery(base + 10, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, base);
    EXPECT_EQ(info.State, MEM_COMMIT);
    EXPECT_EQ(info.Protect, PAGE_READWRITE);
    EXPECT_EQ(info.RegionSize, kPage);

    ASSERT_EQ(VirtualQuery(base + kPage, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.Protect, PAGE_NOACCESS);

    ASSERT_EQ(VirtualQuery(base + 2 * kPage, &info, sizeof info), sizeof info);
    // The free region's size is left unchecked because it depends on what happens to be mapped
    // above.
    EXPECT_EQ(info.State, MEM_FREE);
    // One byte less than the record needs is refused, not filled in part.
    EXPECT_EQ(VirtualQuery(base, &info, sizeof info - 1), 0u);
    munmap(base, 2 * kPage);
}

TEST(MemoryQueries, TheWorkingSetTellsResidentPages) {
    auto* base = static_cast<uint8_t*>(mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    // Private anonymous memory gets a page only on first access, so the second page is mapped but
    // not resident.
    base[0] = 1;  // only the first page is touched
    PSAPI_WORKING_SET_EX_INFORMATION entries[2];
    entries[0].VirtualAddress = base + 5;
    entries[1].VirtualAddress = base + kPage;
    ASSERT_TRUE(QueryWorkingSetEx(entries, sizeof entries));
    EXPECT_TRUE(entries[0].VirtualAttributes.Valid);
    EXPECT_EQ(entries[0].VirtualAttributes.Win32Protection, PAGE_READWRITE);
    EXPECT_FALSE(entries[1].VirtualAttributes.Valid);
    munmap(base, 2 * kPage);
}

// The kernel's one-mapping query and the text of the map give the same answer everywhere.
TEST(MemoryQueries, TheKernelsQueryAgreesWithTheTextOfTheMap) {
    // The four pages become read-write, no access, read-only and a gap. The cases touch the
    // borders: the last byte before base + 3 * kPage is held, the next one is not.
    auto* base = static_cast<uint8_t*>(mmap(nullptr, 4 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    ASSERT_EQ(mprotect(base + kPage, kPage, PROT_NONE), 0);
    ASSERT_EQ(mprotect(base + 2 * kPage, kPage, PROT_READ), 0);
    ASSERT_EQ(munmap(base + 3 * kPage, kPage), 0);
    int onTheStack = 0;
    struct Case {
        const char* what;
        uintptr_t address;
    } cases[] = {
        {"read-write page", reinterpret_cast<uintptr_t>(base) + 8},
        {"page without access", reinterpret_cast<uintptr_t>(base + kPage)},
        {"read-only page, last byte", reinterpret_cast<uintptr_t>(base + 3 * kPage) - 1},
        {"unmapped gap", reinterpret_cast<uintptr_t>(base + 3 * kPage)},
        {"stack", reinterpret_cast<uintptr_t>(&onTheStack)},
        {"code", reinterpret_cast<uintptr_t>(&LookUpMapping)},
        {"below every mapping", 0x1000},
    };
    for (const Case& c : cases) {
        // On a kernel without the query this call reads the text too, and the two answers then
        // come from the same parser.
        MapLookup asked = LookUpMapping(c.address);
        MapLookup read = LookUpMappingInText(c.address);
        // Must stop the test on a mismatch, because the checks below dereference both optionals.
        ASSERT_EQ(asked.holding.has_value(), read.holding.has_value()) << c.what;
        EXPECT_EQ(asked.nextStart, read.nextStart) << c.what;
        if (!read.holding) continue;
        EXPECT_EQ(asked.holding->start, read.holding->start) << c.what;
        EXPECT_EQ(asked.holding->end, read.holding->end) << c.what;
        EXPECT_EQ(asked.holding->read, read.holding->read) << c.what;
        EXPECT_EQ(asked.holding->write, read.holding->write) << c.what;
        EXPECT_EQ(asked.holding->execute, read.holding->execute) << c.what;
    }
    // The fourth page is already unmapped, so three remain.
    munmap(base, 3 * kPage);
}

}  // namespace
}  // namespace Win
