/*
 * Drives named pipes through the public file calls, with a Unix socket listener playing the
 * server. The fixture points the runtime folder variable at a scratch folder, so a pipe opened by
 * its Windows path must reach the socket that the test placed there. The tests cover traffic in
 * both directions, the spellings of the prefix, the error for each kind of failed open, and the
 * fallback to the temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win/files.h"
#include "platform/win/scoped_host_variable.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/test_peers.h"

namespace {

namespace fs = std::filesystem;
using Win::Testing::ScopedHostVariable;
using Win::Testing::UnixSocketTestListener;

// Pipes live in a runtime folder of the test's own, named by the variables a desktop session sets.
class NamedPipesTest : public testing::Test {
protected:
    // The folder must exist before a test puts a socket or file in it; an ofstream creates no
    // folders.
    void SetUp() override { fs::create_directories(runtime_); }

    static Win::HANDLE Open(const std::string& path) {
        return Win::CreateFile(path, Win::GENERIC_READ | Win::GENERIC_WRITE, 0, Win::OPEN_EXISTING);
    }

    // Members are initialised in the order of declaration: runtime_ is made from machine_, and the
    // variable from runtime_. Reordering them would read a member before it is built.
    Win::TemporaryMachine machine_;
    fs::path runtime_ = machine_.Scratch() / "runtime";
    ScopedHostVariable runtimeFolder_{"XDG_RUNTIME_DIR", runtime_.string()};
    ScopedHostVariable temporaryFolder_{"TMPDIR", std::nullopt};
};

TEST_F(NamedPipesTest, APipeIsTheUnixSocketOfItsNameAndCarriesBytesBothWays) {
    UnixSocketTestListener listener(runtime_ / "discord-ipc-0");
    Win::HANDLE pipe = Open("\\\\?\\pipe\\discord-ipc-0");
    ASSERT_NE(pipe, Win::INVALID_HANDLE_VALUE) << Win::GetLastError();
    // The connect in Open has already returned by now; accepting gives the test the server's end
    // of that connection.
    auto server = listener.Accept(5000);
    ASSERT_TRUE(server);

    uint32_t written = 0;
    ASSERT_TRUE(Win::WriteFile(pipe, "hello", 5, &written));
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(server->ReadExactly(5, 5000), "hello");

    ASSERT_TRUE(server->Write("reply"));
    char buffer[16];
    uint32_t read = 0;
    // One read returns the 5 bytes that have arrived and does not wait for the 16 of the buffer to
    // fill.
    ASSERT_TRUE(Win::ReadFile(pipe, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "reply");

    // Closing the server's end shows in two ways: the read meets the end of the stream and reports
    // a broken pipe, while the write reports that there is no reader.
    server->Close();
    EXPECT_FALSE(Win::ReadFile(pipe, buffer, sizeof buffer, &read));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_BROKEN_PIPE);
    EXPECT_FALSE(Win::WriteFile(pipe, "late", 4, &written));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_NO_DATA);
    EXPECT_TRUE(Win::CloseHandle(pipe));
}

TEST_F(NamedPipesTest, BothPipePrefixesInAnyCaseNameTheSamePipe) {
    UnixSocketTestListener listener(runtime_ / "discord-ipc-3");
    for (const char* path : {"\\\\?\\pipe\\discord-ipc-3", "\\\\.\\pipe\\discord-ipc-3", "\\\\.\\PIPE\\discord-ipc-3"}) {
        Win::HANDLE pipe = Open(path);
        EXPECT_NE(pipe, Win::INVALID_HANDLE_VALUE) << path;
        // A valid handle alone would not prove which socket was reached, so the listener must see
        // a connection for each spelling.
        EXPECT_TRUE(listener.Accept(5000)) << path;
        Win::CloseHandle(pipe);
    }
}

TEST_F(NamedPipesTest, APipeThatNobodyServesIsNotFound) {
    std::ofstream(runtime_ / "stale-socket") << "left behind";
    struct Case {
        std::string path;
        uint32_t disposition;
        Win::DWORD error;
    };
    // The first name has no file at all and the second is a plain file that refuses the
    // connection, yet both count as a missing pipe. The disposition is checked ahead of the name
    // and the connection, so OPEN_ALWAYS fails with its own error. The last two names hold a
    // separator and are refused before any socket is made.
    const Case cases[] = {
        {"\\\\?\\pipe\\discord-ipc-0", Win::OPEN_EXISTING, Win::ERROR_FILE_NOT_FOUND},
        {"\\\\?\\pipe\\stale-socket", Win::OPEN_EXISTING, Win::ERROR_FILE_NOT_FOUND},
        {"\\\\?\\pipe\\discord-ipc-0", Win::OPEN_ALWAYS, Win::ERROR_INVALID_PARAMETER},
        {"\\\\?\\pipe\\..\\escape", Win::OPEN_EXISTING, Win::ERROR_INVALID_NAME},
        {"\\\\?\\pipe\\a/b", Win::OPEN_EXISTING, Win::ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        Win::HANDLE pipe = Win::CreateFile(c.path, Win::GENERIC_READ | Win::GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(pipe, Win::INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(Win::GetLastError(), c.error) << c.path;
    }
}

TEST_F(NamedPipesTest, WithoutARuntimeFolderPipesLiveInTheTemporaryFolder) {
    fs::path temporary = machine_.Scratch() / "tmpdir";
    fs::create_directories(temporary);
    runtimeFolder_.Set("");
    temporaryFolder_.Set(temporary.string());
    // The listener sits in this folder and not in the runtime folder, so a successful open proves
    // that the search went on to TMPDIR.
    UnixSocketTestListener listener(temporary / "discord-ipc-1");
    Win::HANDLE pipe = Open("\\\\?\\pipe\\discord-ipc-1");
    ASSERT_NE(pipe, Win::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(listener.Accept(5000));
    Win::CloseHandle(pipe);
}

}  // namespace
