#include "platform/win/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

namespace Win {
namespace {

constexpr size_t kPage = 4096;

TEST(MemoryQueries, RegionsFollowTheProcessMemoryMap) {
    auto* base = static_cast<uint8_t*>(mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    ASSERT_EQ(mprotect(base + kPage, kPage, PROT_NONE), 0);
    ASSERT_EQ(munmap(base + 2 * kPage, kPage), 0);

    MEMORY_BASIC_INFORMATION info;
    ASSERT_EQ(VirtualQuery(base + 10, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, base);
    EXPECT_EQ(info.State, MEM_COMMIT);
    EXPECT_EQ(info.Protect, PAGE_READWRITE);
    EXPECT_EQ(info.RegionSize, kPage);

    ASSERT_EQ(VirtualQuery(base + kPage, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.Protect, PAGE_NOACCESS);

    ASSERT_EQ(VirtualQuery(base + 2 * kPage, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, MEM_FREE);
    EXPECT_EQ(VirtualQuery(base, &info, sizeof info - 1), 0u);
    munmap(base, 2 * kPage);
}

TEST(MemoryQueries, TheWorkingSetTellsResidentPages) {
    auto* base = static_cast<uint8_t*>(mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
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

}  // namespace
}  // namespace Win
