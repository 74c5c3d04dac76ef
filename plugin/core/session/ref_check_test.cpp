/*
 * Tests the reference check in three layers. The classification and the thinning of reports are
 * tried as plain functions. The CheckedRelease fixture then runs CheckRelease with counters made
 * by hand, a release routine that only counts its calls, and a RefCheckLog in a temporary folder,
 * and compares the file and the captured warnings. The last two tests install the real detour
 * inside an in-process loader; the hook stays attached once it succeeds, so their order matters.
 */
#include "plugin/core/session/ref_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/address_table.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/entity.h"
#include "platform/win/paths.h"
#include "plugin/core/base/log.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

namespace fs = std::filesystem;

TEST(RefCheckClassTest, ClassifiesTheCountersBeforeARelease) {
    struct Case {
        int32_t strong;
        int32_t weak;
        ReleaseClass expected;
    };
    // The rows sit on both sides of each bound: 65536 counts as part of a pointer and 65528, the
    // next lower multiple of 8, does not; weak 32767 does and 32768 does not. The rows with weak 0
    // fix the order of the tests, as zero wins over both a pointer-like and a negative strong
    // count.
    const Case cases[] = {
        {1, 2, ReleaseClass::Sound},
        {0, 1, ReleaseClass::Sound},  // the object is gone, its last weak reference goes
        {65536, 1, ReleaseClass::Released},
        {0x7FFF0000, 32767, ReleaseClass::Released},
        {65536 + 4, 1, ReleaseClass::Sound},  // not pointer-aligned
        {65528, 1, ReleaseClass::Sound},      // too small for a pointer
        {65536, 32768, ReleaseClass::Sound},  // too many weak references for a freed block's pattern
        {1, 0, ReleaseClass::AlreadyZero},
        {65536, 0, ReleaseClass::AlreadyZero},
        {-8, 0, ReleaseClass::AlreadyZero},
        {1, -1, ReleaseClass::BelowZero},
        {-1, 1, ReleaseClass::BelowZero},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyRelease(c.strong, c.weak), c.expected) << c.strong << " " << c.weak;
    }
}

TEST(RefCheckClassTest, WritesTheFirst200ReportsThenEvery1000th) {
    for (uint32_t n : {1u, 2u, 200u, 1000u, 2000u, 5000u}) EXPECT_TRUE(IsReportWritten(n)) << n;
    for (uint32_t n : {201u, 202u, 999u, 1001u, 1999u}) EXPECT_FALSE(IsReportWritten(n)) << n;
}

// Runs checked releases against a recording release routine and a report file of its own.
class CheckedRelease : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("vantorel-refcheck-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // RefCheckLog joins folder and file name as they are, so the separator has to be added
        // here.
        log_ = std::make_unique<RefCheckLog>(Win::ToWindowsPath(folder_) + "\\");
        Log::SetSink([this](Log::Level level, std::string_view line) {
            if (level == Log::Level::Warning) warnings_.emplace_back(line);
        });
        // The counter is static and would otherwise carry over from the test before.
        released_ = 0;
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture does.
        Log::SetSink({});
        fs::remove_all(folder_);
    }

    // Gives an empty string when no report was written, because a file that cannot be opened
    // yields no characters.
    std::string Report() const {
        std::ifstream in(folder_ / "vantorel_refcheck.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> ReportHeads() const {
        std::vector<std::string> heads;
        std::istringstream in(Report());
        for (std::string line; std::getline(in, line);) {
            // Stack lines begin with four spaces and head lines with the time, so the number of
            // heads is the number of reports in the file.
            if (!line.starts_with("    ")) heads.push_back(line);
        }
        return heads;
    }

    // Static, so that it can be passed as a plain function pointer; that is why the count it
    // raises is static as well.
    static void Record(Engine::WeakReference*) { ++released_; }

    fs::path folder_;
    std::unique_ptr<RefCheckLog> log_;
    std::vector<std::string> warnings_;
    static inline int released_ = 0;
};

TEST_F(CheckedRelease, PassesSoundReleasesAndSkipsTheTwoThatWouldCorruptMemory) {
    struct Case {
        int32_t strong;
        int32_t weak;
        bool released;
        const char* report;  // "" for none
        bool skipped;
    };
    const Case cases[] = {
        {1, 2, true, "", false},
        {65536, 3, false, "counter looks released", true},
        {1, 0, false, "weak count already zero", true},
        {1, -1, true, "count below zero", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Each case starts without a file, so exactly one head line can be expected below. The log
        // opens the file anew for each report and creates it again.
        fs::remove(folder_ / "vantorel_refcheck.log");
        warnings_.clear();
        released_ = 0;
        Engine::RefCount counter{{c.strong}, {c.weak}};
        Engine::WeakReference handle{nullptr, &counter};
        CheckRelease(&handle, &Record, *log_);
        EXPECT_EQ(released_, c.released ? 1 : 0);
        if (c.report[0] == '\0') {
            EXPECT_TRUE(Report().empty());
            EXPECT_TRUE(warnings_.empty());
            continue;
        }
        std::vector<std::string> heads = ReportHeads();
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_NE(heads[0].find(c.report), std::string::npos) << heads[0];
        EXPECT_EQ(heads[0].ends_with(", release skipped"), c.skipped) << heads[0];
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_TRUE(warnings_[0].starts_with("[refcheck] #")) << warnings_[0];
        EXPECT_NE(warnings_[0].find(c.report), std::string::npos);
    }
}

TEST_F(CheckedRelease, AReleaseWithoutCountersGoesStraightOn) {
    Engine::WeakReference empty{nullptr, nullptr};
    CheckRelease(&empty, &Record, *log_);
    EXPECT_EQ(released_, 1);
    EXPECT_TRUE(Report().empty());
}

TEST_F(CheckedRelease, AReportNamesTheHandleItsObjectsTableAndTheStack) {
    // A real object gives the report a readable instance, so the table is printed as module and
    // offset instead of "?".
    Engine::Handle<Engine::GameObject> object = Engine::MakeHandle<Engine::GameObject>();
    Engine::RefCount counter{{1}, {0}};
    Engine::WeakReference handle{object.Get(), &counter};
    CheckRelease(&handle, &Record, *log_);

    std::istringstream in(Report());
    std::string head;
    std::getline(in, head);
    using testing::MatchesRegex;
    // MatchesRegex has to match the whole line, so an added or missing field in the report format
    // fails here.
    const std::string hex = "0x[0-9a-f]+";
    EXPECT_THAT(head, MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} #1 weak count already zero thread [0-9]+ "
                                   "handle " + hex + " instance " + hex + " table [^ ]+\\+" + hex +
                                   " counter " + hex + " strong 0x1 weak 0x0, release skipped"));
    int frames = 0;
    for (std::string line; std::getline(in, line); ++frames) {
        // The part before the plus sign may also be "?", which ModuleOffsetText prints for an
        // address outside the loaded modules.
        EXPECT_THAT(line, MatchesRegex("    [ 0-9][0-9] [^ ]+\\+" + hex));
    }
    EXPECT_GT(frames, 2);
    // The upper bound is kFramesCaptured in ref_check.cpp and has to change with it.
    EXPECT_LE(frames, 40);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], MatchesRegex("\\[refcheck\\] #1 weak count already zero: counter " + hex +
                                           " strong 0x1 weak 0x0, thread [0-9]+, caller [^ ]+\\+" + hex +
                                           ", first module [^ ]+"));
}

TEST_F(CheckedRelease, ReleasesMadeWhileReportingAreNotReportedAgain) {
    // These are static because the lambda below must do without captures to convert to a plain
    // function pointer.
    static RefCheckLog* reportLog = log_.get();
    static Engine::RefCount exhausted{{1}, {0}};
    static int inner = 0;
    // The release after a below-zero report runs while this thread is still reporting.
    auto releaseThatReleasesAgain = [](Engine::WeakReference*) {
        Engine::WeakReference nested{nullptr, &exhausted};
        CheckRelease(&nested, [](Engine::WeakReference*) { ++inner; }, *reportLog);
    };
    // Weak -2 is the one broken kind that is released after its report, so the routine runs with
    // the thread's flag still set. The nested release has weak 0 and would be skipped and reported
    // on its own; under the flag it is passed on, so inner becomes 1 and the file keeps a single
    // head.
    Engine::RefCount below{{1}, {-2}};
    Engine::WeakReference handle{nullptr, &below};
    CheckRelease(&handle, releaseThatReleasesAgain, *log_);
    EXPECT_EQ(inner, 1);  // passed on unchecked although its count is exhausted
    EXPECT_EQ(ReportHeads().size(), 1u);
}

TEST_F(CheckedRelease, Reports201To999WriteNothingAndThe1000thWrites) {
    Engine::RefCount counter{{1}, {0}};
    // The skipped releases leave the counter at zero, so all 1000 are reported as broken. Numbers
    // 1 to 200 and number 1000 are written, which makes 201 heads: index 199 holds #200 and index
    // 200 holds #1000.
    for (int i = 0; i < 1000; ++i) {
        Engine::WeakReference handle{nullptr, &counter};
        CheckRelease(&handle, &Record, *log_);
    }
    std::vector<std::string> heads = ReportHeads();
    ASSERT_EQ(heads.size(), 201u);
    EXPECT_NE(heads[199].find(" #200 "), std::string::npos);
    EXPECT_NE(heads[200].find(" #1000 "), std::string::npos);
    EXPECT_EQ(warnings_.size(), 201u);
    EXPECT_EQ(released_, 0);
}

// Has to run before the test that attaches the hook: once attached in this process,
// InstallRefCheck returns true without looking at the build again.
TEST(InstallRefCheckTest, StaysOffWhenTheGameBuildDiffers) {
    TestSupport::UseInProcessLoader();
    std::vector<std::string> warnings;
    Log::SetSink([&](Log::Level level, std::string_view line) {
        if (level == Log::Level::Warning) warnings.emplace_back(line);
    });
    // Expected bytes that the routine does not have stand for another game build. They are
    // restored right after the call, since the comparison below and the next test need the real
    // ones.
    Engine::SetExpectedBuildBytes({{Engine::kReleaseWeakReferenceAddressId, {0x48, 0x89, 0x5C, 0x24, 0x08}}});
    EXPECT_FALSE(InstallRefCheck());
    Engine::RestoreExpectedBuildBytes();
    Log::SetSink({});
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "[refcheck] the release function does not match this game build, the check stays off"}));
    uintptr_t routine = Engine::ResolveAddress(Engine::kReleaseWeakReferenceAddressId);
    EXPECT_TRUE(Engine::MatchesGameBuild(Engine::kReleaseWeakReferenceAddressId, routine));  // not patched
}

TEST(InstallRefCheckTest, DetoursTheEnginesReleaseOnceAndPassesSoundReleasesOn) {
    TestSupport::UseInProcessLoader();
    std::vector<std::string> lines;
    Log::SetSink([&](Log::Level, std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(InstallRefCheck());
    // The second call finds the hook installed and returns before logging, so one log line is
    // expected in all.
    EXPECT_TRUE(InstallRefCheck());
    // The sink writes into a local vector, so it is removed before the test ends, while the hook
    // stays.
    Log::SetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::MatchesRegex("\\[refcheck\\] hook attached at image offset 0x[0-9a-f]+"));
    uintptr_t routine = Engine::ResolveAddress(Engine::kReleaseWeakReferenceAddressId);
    EXPECT_FALSE(Engine::MatchesGameBuild(Engine::kReleaseWeakReferenceAddressId, routine));  // the code is patched

    Engine::Handle<Engine::GameObject> object = Engine::MakeHandle<Engine::GameObject>();
    Engine::RefCount* block = object->selfRef;
    {
        // The weak handle raises the block's own weak count of 1 to 2. Leaving the scope releases
        // it through the patched routine; weak 2 is sound, so the engine's code runs and the count
        // falls back to 1.
        Engine::WeakHandle<Engine::GameObject> weak(object);
        EXPECT_EQ(block->weak.load(), 2);
    }
    EXPECT_EQ(block->weak.load(), 1);  // the sound release went on to the engine
}

}  // namespace
}  // namespace Vantorel
