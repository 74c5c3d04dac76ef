/*
 * Checks the readers of a /proc entry, partly on this process's own entry and partly on a made-up
 * one. The fixture creates a scratch folder named 4242, and each test puts into it the files,
 * links or folders it needs. A later Write replaces the earlier text, so one test can go through
 * several contents.
 */
#include "platform/win/proc_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/win/temporary_machine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ProcEntryTest : public testing::Test {
protected:
    Win::TemporaryMachine machine;
    const fs::path entry = machine.Scratch() / "proc" / "4242";

    void SetUp() override { fs::create_directories(entry); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(entry / name, std::ios::binary) << text;
    }
};

TEST_F(ProcEntryTest, ReadsThisProcessesParent) {
    EXPECT_EQ(Win::ProcParentId("/proc/self"), Win::DWORD(getppid()));
}

TEST_F(ProcEntryTest, TheParentFollowsTheLastClosingBracketOfTheName) {
    // The name here is "odd) name", so the parent 17 is the second field after the last bracket.
    // Counting from the first bracket would give "S" as the parent. Without a closing bracket the
    // answer is 0.
    Write("stat", "4242 (odd) name) S 17 4242 4242 0 -1\n");
    EXPECT_EQ(Win::ProcParentId(entry), 17u);
    Write("stat", "4242 (no end S 17\n");
    EXPECT_EQ(Win::ProcParentId(entry), 0u);
}

TEST_F(ProcEntryTest, TheMachineIsTheRootTheEnvironmentNamed) {
    // The s suffix keeps the zero bytes between the variables; a plain literal would end at the
    // first one.
    Write("environ", "HOME=/root\0VANTOREL_MACHINE_ROOT=/m/a/../b\0PATH=/bin\0"s);
    EXPECT_EQ(Win::ProcMachineRoot(entry), "/m/b");
    Write("environ", "HOME=/root\0"s);
    EXPECT_EQ(Win::ProcMachineRoot(entry), std::nullopt);
}

TEST_F(ProcEntryTest, TheProgramIsTheExeLinkWithoutItsDeletedMark) {
    EXPECT_EQ(Win::ProcProgram("/proc/self"), fs::read_symlink("/proc/self/exe").string());
    struct Case {
        const char* target;
        const char* program;
    };
    const Case cases[] = {
        {"/opt/game/bin/Cyberpunk2077.exe", "/opt/game/bin/Cyberpunk2077.exe"},
        {"/opt/game/bin/Cyberpunk2077.exe (deleted)", "/opt/game/bin/Cyberpunk2077.exe"},
        {"/opt/a (deleted) b", "/opt/a (deleted) b"},
    };
    for (const Case& c : cases) {
        // create_symlink fails on an existing name, so the last case's link goes first. The
        // targets need not exist.
        fs::remove(entry / "exe");
        fs::create_symlink(c.target, entry / "exe");
        EXPECT_EQ(Win::ProcProgram(entry), c.program) << c.target;
    }
    fs::remove(entry / "exe");
    EXPECT_EQ(Win::ProcProgram(entry), "") << "no link: a kernel thread, or a process of another user";
}

// A process that ends after its entry was opened fails the read itself (ESRCH); a folder in the
// files' place fails the read the same way (EISDIR).
TEST_F(ProcEntryTest, AnEntryThatFailsToReadIsUnknownNotAnError) {
    fs::create_directory(entry / "stat");
    fs::create_directory(entry / "environ");
    EXPECT_EQ(Win::ProcParentId(entry), 0u);
    EXPECT_EQ(Win::ProcMachineRoot(entry), std::nullopt);
    EXPECT_EQ(Win::ProcParentId(machine.Scratch() / "proc" / "gone"), 0u);
}

}  // namespace
