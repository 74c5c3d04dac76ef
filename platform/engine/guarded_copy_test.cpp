// The fault-tolerant copies over a writable page followed by a read-only one and an inaccessible
// one: what arrives, what is left alone, faults again and again and on any thread, and a fault
// outside a copy still ending the process.
#include "platform/engine/guarded_copy.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace Engine;

// Protection applies to whole pages, so this has to match the system's page size or be a multiple
// of it.
constexpr size_t kPage = 4096;

// Gives each test a fresh mapping of three adjacent pages: open_ can be read and written, locked_
// only read, closed_ neither. Because they touch, a range that runs over the end of open_ meets a
// protected page and not some unrelated mapping.
class GuardedCopyTest : public testing::Test {
protected:
    void SetUp() override {
        void* pages = mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        open_ = static_cast<uint8_t*>(pages);
        locked_ = open_ + kPage;
        closed_ = open_ + 2 * kPage;
        // Filled before the protection goes on, since locked_ cannot be written afterwards. The
        // tests look for 0xAA to show that a byte was left alone.
        std::memset(open_, 0xAA, 3 * kPage);
        ASSERT_EQ(mprotect(locked_, kPage, PROT_READ), 0);
        ASSERT_EQ(mprotect(closed_, kPage, PROT_NONE), 0);
    }
    void TearDown() override { munmap(open_, 3 * kPage); }

    uint8_t* open_ = nullptr;
    uint8_t* locked_ = nullptr;
    uint8_t* closed_ = nullptr;
};

TEST_F(GuardedCopyTest, ReadsAndWritesReportAFaultInsteadOfCrashing) {
    uint32_t value = 0x12345678, read = 0;
    EXPECT_TRUE(GuardedWrite(open_ + 8, &value, sizeof value));
    EXPECT_TRUE(GuardedRead(&read, open_ + 8, sizeof read));
    EXPECT_EQ(read, value);
    EXPECT_TRUE(GuardedRead(&read, locked_, sizeof read)) << "a read-only page reads";
    EXPECT_FALSE(GuardedWrite(locked_, &value, sizeof value)) << "but is not written";
    EXPECT_EQ(locked_[0], 0xAA);
    // Two bytes fit into open_ and two fall into locked_. Those before the fault may have arrived,
    // so only the result is checked.
    EXPECT_FALSE(GuardedWrite(open_ + kPage - 2, &value, sizeof value)) << "a write running into the read-only page";
    EXPECT_FALSE(GuardedRead(&read, nullptr, sizeof read));
    // A 7 at the end shows that none of the three failing reads below changed its destination.
    read = 7;
    EXPECT_FALSE(GuardedRead(&read, closed_, sizeof read)) << "an inaccessible page";
    EXPECT_FALSE(GuardedRead(&read, reinterpret_cast<const void*>(uintptr_t{0x10}), sizeof read)) << "the null page";
    EXPECT_FALSE(GuardedRead(&read, reinterpret_cast<const void*>(uintptr_t{0xFFFF800000000000}), sizeof read))
        << "the kernel's half";
    EXPECT_EQ(read, 7u);
}

// The fault handler is installed once for the process but the way out of a copy is kept per
// thread, hence the second thread. The repetition shows that the jump out of the handler leaves
// the fault signals unblocked: a blocked one would end the process at the next fault.
TEST_F(GuardedCopyTest, EveryFaultIsReportedOnEveryThreadAndCopiesGoOnAfterIt) {
    auto faultsThenCopies = [this] {
        int reported = 0;
        uint32_t value = 0;
        for (int i = 0; i < 50; ++i) {
            reported += !GuardedRead(&value, closed_ + 4 * i, sizeof value);
            reported += !GuardedWrite(locked_ + 4 * i, &value, sizeof value);
            value = static_cast<uint32_t>(i);
            // Each round faults twice, so 50 rounds report 100; -1 stands for a valid copy that
            // failed after a fault.
            if (!GuardedWrite(open_ + 4 * i, &value, sizeof value)) return -1;
        }
        return reported;
    };
    int onThisThread = faultsThenCopies();
    int onAnother = 0;
    std::thread other([&] { onAnother = faultsThenCopies(); });
    other.join();
    EXPECT_EQ(onThisThread, 100);
    EXPECT_EQ(onAnother, 100);
    uint32_t last = 0;
    // Offset 196 belongs to round 49, the last one, and holds what the second thread wrote, as it
    // ran after the first.
    std::memcpy(&last, open_ + 4 * 49, sizeof last);
    EXPECT_EQ(last, 49u);
}

TEST_F(GuardedCopyTest, AFaultOutsideACopyStillEndsTheProcess) {
    uint32_t value = 0;
    ASSERT_FALSE(GuardedRead(&value, closed_, sizeof value));  // the copies' fault handler is in place
    // Volatile, so that the access is really made. EXPECT_DEATH runs it in a child process, and
    // the test itself goes on.
    volatile uint8_t* closed = closed_;
    EXPECT_DEATH(value = closed[0], "");
    uint8_t* locked = locked_;
    EXPECT_DEATH(*reinterpret_cast<volatile uint8_t*>(locked) = 1, "");
}

// Each case lists the offsets that must hold their field and those that must still hold the fill.
// In the first, 4 is the byte right after the field at 0 and 32 starts the last four bytes before
// the field at 36, so a write that spills to either side shows.
TEST_F(GuardedCopyTest, FieldsAreWrittenInOrderUpToTheFirstFaultAndNothingBetweenThem) {
    const float one = 1, two = 2, three = 3;
    struct Case {
        const char* name;
        std::vector<GuardedField> fields;
        bool written;
        std::vector<size_t> arrived;  // offsets into the writable page that now hold their field
        std::vector<size_t> untouched;
    } cases[] = {
        {"three fields", {{open_ + 0, &one, 4}, {open_ + 36, &two, 4}, {open_ + 400, &three, 4}}, true,
         {0, 36, 400}, {4, 32, 40, 396}},
        {"the second into the read-only page",
         {{open_ + 0, &one, 4}, {locked_ + 16, &two, 4}, {open_ + 400, &three, 4}}, false, {0}, {400}},
        {"the second without a place", {{open_ + 0, &one, 4}, {nullptr, &two, 4}, {open_ + 400, &three, 4}}, false,
         {0}, {400}},
        {"an empty field is skipped", {{nullptr, nullptr, 0}, {open_ + 36, &two, 4}}, true, {36}, {0}},
        {"no fields", {}, true, {}, {0}},
    };
    for (const Case& c : cases) {
        // The cases share one page, so the fill wipes what the case before it wrote.
        std::memset(open_, 0xAA, kPage);
        EXPECT_EQ(GuardedWriteFields(c.fields), c.written) << c.name;
        for (size_t at : c.arrived) {
            // The field is found by its destination, to compare the page with that field's own
            // source. Null means that the case lists an offset none of its fields writes to.
            const GuardedField* field = nullptr;
            for (const GuardedField& f : c.fields) {
                if (f.to == open_ + at) field = &f;
            }
            ASSERT_NE(field, nullptr) << c.name;
            EXPECT_EQ(std::memcmp(open_ + at, field->from, field->length), 0) << c.name << " at " << at;
        }
        for (size_t at : c.untouched) EXPECT_EQ(open_[at], 0xAA) << c.name << " at " << at;
    }
}

TEST_F(GuardedCopyTest, ManyFieldsAreWrittenWithTheGapsBetweenThemLeftAlone) {
    // Sized in full before the loop, so the addresses stored in `fields` stay valid.
    std::vector<uint32_t> values(40);
    std::vector<GuardedField> fields;
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<uint32_t>(i * 7 + 1);
        // Four-byte fields every 8 bytes leave gaps of four: field 3 puts 22 at offset 24, and its
        // gap starts at 28.
        fields.push_back({open_ + i * 8, &values[i], sizeof values[i]});
    }
    EXPECT_TRUE(GuardedWriteFields(fields));
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t held = 0;
        std::memcpy(&held, open_ + i * 8, sizeof held);
        EXPECT_EQ(held, values[i]) << i;
        EXPECT_EQ(open_[i * 8 + 4], 0xAA) << "the gap after field " << i;
    }
}

}  // namespace
