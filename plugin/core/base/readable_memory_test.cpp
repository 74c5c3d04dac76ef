/*
 * Runs IsReadableMemory on stack and constant data, then on mapped pages whose access the tests
 * take away. Offsets near a page end make ranges straddle two pages, and page counts above and
 * below four steer between the two queries.
 */
#include "plugin/core/base/readable_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>

namespace Vantorel {
namespace {

constexpr size_t kPage = 4096;

// Pages mapped for one test, unmapped at its end.
class Mapping {
public:
    Mapping(size_t pages, int protection) : size_(pages * kPage) {
        // A failed mmap returns MAP_FAILED, not null, which is why ok() and the destructor compare
        // with that value.
        base_ = static_cast<uint8_t*>(mmap(nullptr, size_, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~Mapping() {
        if (base_ != MAP_FAILED) munmap(base_, size_);
    }
    uint8_t* Page(size_t index) const { return base_ + index * kPage; }
    bool ok() const { return base_ != MAP_FAILED; }

private:
    size_t size_;
    uint8_t* base_;
};

TEST(ReadableMemory, NullAndWrappingRangesAreRefused) {
    EXPECT_FALSE(IsReadableMemory(nullptr, 8));
    int local = 0;
    // Adding UINT64_MAX to a non-null address wraps to one below it, so the range is refused
    // before any query.
    EXPECT_FALSE(IsReadableMemory(&local, UINT64_MAX));
}

TEST(ReadableMemory, OrdinaryMemoryIsReadable) {
    int local = 5;
    static const char constant[] = "text";
    EXPECT_TRUE(IsReadableMemory(&local, sizeof local));
    EXPECT_TRUE(IsReadableMemory(constant, sizeof constant));
    // An empty range is judged by the page that its address lies in.
    EXPECT_TRUE(IsReadableMemory(&local, 0));
}

TEST(ReadableMemory, APageWithoutAccessIsNotReadable) {
    Mapping mapping(2, PROT_READ | PROT_WRITE);
    ASSERT_TRUE(mapping.ok());
    // Writing to the page makes the system back it with real memory; until then an anonymous page
    // is only reserved by the mapping.
    mapping.Page(0)[0] = 1;
    ASSERT_EQ(mprotect(mapping.Page(1), kPage, PROT_NONE), 0);
    EXPECT_TRUE(IsReadableMemory(mapping.Page(0), kPage));
    EXPECT_FALSE(IsReadableMemory(mapping.Page(1), 8));
    // Four bytes lie in page 0 and four in page 1, so one good page must not be enough.
    EXPECT_FALSE(IsReadableMemory(mapping.Page(0) + kPage - 4, 8)) << "the tail lies in the page without access";
}

TEST(ReadableMemory, ARangeWhoseTailIsUnmappedIsNotReadable) {
    Mapping mapping(2, PROT_READ | PROT_WRITE);
    ASSERT_TRUE(mapping.ok());
    mapping.Page(0)[0] = 1;
    ASSERT_EQ(munmap(mapping.Page(1), kPage), 0);
    EXPECT_FALSE(IsReadableMemory(mapping.Page(0) + kPage - 4, 8));
    EXPECT_FALSE(IsReadableMemory(mapping.Page(1), 1));
    // Mapping's destructor unmaps both pages again; unmapping an unmapped page is harmless.
}

TEST(ReadableMemory, FiveOrMoreCommittedPagesOfOneRegionAreReadable) {
    Mapping mapping(6, PROT_READ);  // never touched: committed but not resident
    ASSERT_TRUE(mapping.ok());
    // Five pages exceed the working-set limit of four, so the region query alone decides here.
    EXPECT_TRUE(IsReadableMemory(mapping.Page(0), 5 * kPage));
    EXPECT_TRUE(IsReadableMemory(mapping.Page(0), 6 * kPage));
    EXPECT_TRUE(IsReadableMemory(mapping.Page(1), 2 * kPage)) << "few pages, not resident: the region decides";
}

}  // namespace
}  // namespace Vantorel
