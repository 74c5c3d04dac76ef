/*
 * Runs the file calls against a real folder on the host. The fixture gives each test a scratch
 * folder, and the tests reach the files in it through Windows paths made by ToWindowsPath, so path
 * mapping is exercised together with opening, reading, sharing and attributes. Where a test needs
 * content without relying on WriteFile, it writes the file straight on the host. A refused call is
 * judged first by its return value and then by GetLastError, which has to be read before a further
 * call can change it. The last test needs no files and checks only the text of a known folder.
 */
#include "platform/win/files.h"

#include "platform/win/known_folders.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace Win {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep test processes that run side by side
        // from clearing each other's folder.
        folder = fs::temp_directory_path() / ("vantorel-files-" + std::to_string(getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a run that never reached TearDown may
        // carry this name. On a missing folder remove_all does nothing.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string WindowsPath(const std::string& name) { return ToWindowsPath(folder / name); }

    void WriteHostFile(const std::string& name, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // it, so the whole text is on disk before a test opens the file.
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    fs::path folder;
};

TEST_F(FilesTest, WritesAndReadsBackThroughWindowsPaths) {
    // Share mode 0 keeps other opens out, so this handle has to be closed before the file is
    // opened again below.
    HANDLE out = CreateFile(WindowsPath("a.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    uint32_t written = 0;
    ASSERT_TRUE(WriteFile(out, "hello", 5, &written));
    EXPECT_EQ(written, 5u);
    ASSERT_TRUE(CloseHandle(out));

    HANDLE in = CreateFile(WindowsPath("A.TXT"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(in, INVALID_HANDLE_VALUE) << "names are found without regard to case";
    char buffer[16];
    uint32_t read = 0;
    ASSERT_TRUE(ReadFile(in, buffer, sizeof buffer, &read));
    // ReadFile adds no terminator. Only the first 5 of the 16 bytes are set here, so the string is
    // built from the count.
    EXPECT_EQ(std::string(buffer, read), "hello");
    // At the end of the file a read still succeeds, with a count of 0; that is how a reader tells
    // the end from an error.
    ASSERT_TRUE(ReadFile(in, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(in));
}

TEST_F(FilesTest, OpenFailuresGiveWindowsErrorCodes) {
    // A missing file and a missing folder on the way to it give different codes. A folder that
    // exists but is opened as a file is a third case, and a network path a fourth.
    struct Case {
        std::string path;
        uint32_t error;
    } cases[] = {
        {WindowsPath("missing.ini"), ERROR_FILE_NOT_FOUND},
        {WindowsPath("no-folder\\missing.ini"), ERROR_PATH_NOT_FOUND},
        {ToWindowsPath(folder), ERROR_ACCESS_DENIED},
        {"\\\\server\\share\\x.ini", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        // Clears the code, so that one left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateFile(c.path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(FilesTest, AFileHeldWithoutReadSharingCannotBeOpened) {
    WriteHostFile("locked.ini", "x=1");
    HANDLE holder = CreateFile(WindowsPath("locked.ini"), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    uint32_t all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Sharing has to suit both sides: this open allows everything, yet the holder's share mode of
    // 0 still refuses it.
    EXPECT_EQ(CreateFile(WindowsPath("locked.ini"), GENERIC_READ, all, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(CloseHandle(holder));

    // The same open that was refused above now succeeds, so the lock ends with the holder's
    // handle.
    HANDLE first = CreateFile(WindowsPath("locked.ini"), GENERIC_READ, all, OPEN_EXISTING);
    HANDLE second = CreateFile(WindowsPath("locked.ini"), GENERIC_READ, all, OPEN_EXISTING);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_NE(second, INVALID_HANDLE_VALUE) << "readers that share reading do not block each other";
    CloseHandle(first);
    CloseHandle(second);
}

TEST_F(FilesTest, AttributesGiveSizeAndWriteTimeIn100NsSince1601) {
    WriteHostFile("stamp.ini", "0123456789");
    // The file clock's epoch is the library's own choice, so the date is given in system time and
    // converted with from_sys.
    fs::last_write_time(folder / "stamp.ini",
                        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::January / 1 / 2020}}));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesEx(WindowsPath("stamp.ini"), &data));
    EXPECT_EQ(data.nFileSizeLow, 10u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    uint64_t ticks = uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
    // 1601 to 1970 is 11644473600 seconds and 1970 to 2020 is 1577836800, together 13222310400;
    // times 10000000 ticks a second gives this number.
    EXPECT_EQ(ticks, 132223104000000000ull);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);

    EXPECT_FALSE(GetFileAttributesEx(WindowsPath("gone.ini"), &data));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, ClosedOrInvalidHandlesAreRefused) {
    // Starts at 7 so that the 0 below proves the refused call wrote the count.
    uint32_t read = 7;
    char buffer[4];
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 4, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST(KnownFolderPaths, RoamingAppDataLiesUnderTheUsersProfileOnDriveC) {
    std::optional<std::string> folder = SHGetKnownFolderPath(KnownFolder::RoamingAppData);
    ASSERT_TRUE(folder.has_value());
    // Both sides take the name from GetUserName, so an empty name would match here too; the next
    // check rules that out.
    EXPECT_EQ(*folder, "C:\\users\\" + GetUserName() + "\\AppData\\Roaming");
    EXPECT_FALSE(GetUserName().empty());
}

}  // namespace
}  // namespace Win
