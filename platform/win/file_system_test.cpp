/*
 * Exercises the Windows file calls against a temporary machine whose drive C: is the host folder
 * drive_c under its root. The tests build their files through the calls themselves, mostly by the
 * fixture's Put and Get, and go to the host file system only to make links or to check a folder.
 * Refusals are checked twice: by the return value and by the error code left behind, which has to
 * be read before another call replaces it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/win/file_faults.h"
#include "platform/win/files.h"
#include "platform/win/temporary_machine.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each has its own machine object and makes the
// folders it needs before it writes into them.
class FileSystemTest : public testing::Test {
protected:
    TemporaryMachine machine;

    // Writes the bytes in one call and flushes them. When the open fails it returns at once, so
    // the caller can still read the reason from GetLastError. The defaults replace the whole
    // content; appending needs FILE_APPEND_DATA with OPEN_ALWAYS.
    static bool Put(std::string_view path, std::string_view bytes, uint32_t access = GENERIC_WRITE,
                    uint32_t disposition = CREATE_ALWAYS) {
        HANDLE file = CreateFile(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition);
        if (file == INVALID_HANDLE_VALUE) return false;
        uint32_t written = 0;
        bool ok = WriteFile(file, bytes.data(), uint32_t(bytes.size()), &written) && FlushFileBuffers(file);
        CloseHandle(file);
        // A write may take fewer bytes than it was given and still succeed, so the count is
        // compared too.
        return ok && written == bytes.size();
    }

    // Reads until a call succeeds with 0 bytes, which is the end of the file. The open is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    static std::string Get(std::string_view path) {
        HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        std::string content;
        char buffer[4096];
        uint32_t got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got) && got > 0) content.append(buffer, got);
        CloseHandle(file);
        return content;
    }
};

TEST_F(FileSystemTest, AppendingAddsToTheEndAndCreatesTheFile) {
    ASSERT_EQ(SHCreateDirectoryEx("C:\\Logs"), ERROR_SUCCESS);
    ASSERT_TRUE(Put("C:\\Logs\\a.log", "one\n", FILE_APPEND_DATA, OPEN_ALWAYS));
    // The file exists by now, so OPEN_ALWAYS must keep its content and the write must land after
    // "one\n".
    ASSERT_TRUE(Put("C:\\Logs\\a.log", "two\n", FILE_APPEND_DATA, OPEN_ALWAYS));
    EXPECT_EQ(Get("C:\\Logs\\a.log"), "one\ntwo\n");
    // OPEN_ALWAYS creates a missing file but not its missing folder.
    EXPECT_FALSE(Put("C:\\NoFolder\\a.log", "x", FILE_APPEND_DATA, OPEN_ALWAYS));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, FoldersAreCreatedWithTheirParents) {
    EXPECT_EQ(SHCreateDirectoryEx("C:\\A\\B\\C"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(machine.Root() / "drive_c/A/B/C"));
    // The path differs from the created one in case only and must find the same folder.
    EXPECT_EQ(SHCreateDirectoryEx("c:\\a\\b"), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(Put("C:\\A\\file", "x"));
    EXPECT_EQ(SHCreateDirectoryEx("C:\\A\\file"), ERROR_FILE_EXISTS);
    // Here a file stands where a parent folder is needed, which is a path error and not a name
    // already taken.
    EXPECT_EQ(SHCreateDirectoryEx("C:\\A\\file\\below"), ERROR_PATH_NOT_FOUND);
}

// The refused moves run first and must leave everything as it was, since the later steps still
// expect "A" in the first file and the folder under its old name.
TEST_F(FileSystemTest, MovesReplaceFilesOnlyWhenAskedAndNeverFolders) {
    ASSERT_EQ(SHCreateDirectoryEx("C:\\M\\Folder"), ERROR_SUCCESS);
    ASSERT_TRUE(Put("C:\\M\\a", "A"));
    ASSERT_TRUE(Put("C:\\M\\b", "B"));
    struct Case {
        const char* from;
        const char* to;
        uint32_t flags;
        uint32_t error;
    } refused[] = {
        {"C:\\M\\a", "C:\\M\\b", 0, ERROR_ALREADY_EXISTS},
        {"C:\\M\\a", "C:\\M\\Folder", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\M\\none", "C:\\M\\c", 0, ERROR_FILE_NOT_FOUND},
        {"C:\\M\\a", "\\no\\drive", 0, ERROR_INVALID_NAME},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(MoveFileEx(c.from, c.to, c.flags)) << c.from << " -> " << c.to;
        EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
    }
    // The target is written with a capital B but must replace the existing b, so reading b then
    // gives "A".
    EXPECT_TRUE(MoveFileEx("C:\\M\\a", "C:\\M\\B", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("C:\\M\\b"), "A");
    EXPECT_TRUE(MoveFileEx("C:\\M\\Folder", "C:\\M\\Renamed", 0));
    EXPECT_TRUE(DeleteFile("C:\\M\\b"));
    EXPECT_FALSE(DeleteFile("C:\\M\\b"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // DeleteFile refuses a folder, even an empty one like this.
    EXPECT_FALSE(DeleteFile("C:\\M\\Renamed"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileSystemTest, LinksAreReparsePointsInAttributesAndListings) {
    ASSERT_EQ(SHCreateDirectoryEx("C:\\L\\sub"), ERROR_SUCCESS);
    ASSERT_TRUE(Put("C:\\L\\file.bin", "12345"));
    // The link is made on the host, as files.h has no call for making one.
    fs::create_directory_symlink(machine.Root() / "drive_c/L/sub", machine.Root() / "drive_c/L/link");

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesEx("C:\\L\\link", &data));
    // The folder bit comes from what the link points at and the reparse bit from the link itself,
    // so both are expected.
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(GetFileAttributesEx("C:\\L\\sub", &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);

    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile("C:\\l\\*", &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // A map makes the comparison independent of the order in which the host lists the entries.
    std::map<std::string, uint32_t> listed;
    do {
        listed[entry.cFileName] = entry.dwFileAttributes;
    } while (FindNextFile(find, &entry));
    // FindNextFile returns false for failures as well, so the code is what shows that the listing
    // ran to its end.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(listed, (std::map<std::string, uint32_t>{
                          {".", FILE_ATTRIBUTE_DIRECTORY},
                          {"..", FILE_ATTRIBUTE_DIRECTORY},
                          {"file.bin", FILE_ATTRIBUTE_NORMAL},
                          {"sub", FILE_ATTRIBUTE_DIRECTORY},
                          {"link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT}}));
}

TEST_F(FileSystemTest, ListingRefusesMissingFoldersAndOtherPatterns) {
    WIN32_FIND_DATA entry;
    EXPECT_EQ(FindFirstFile("C:\\Missing\\*", &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The folder exists; the pattern alone is refused, because it does not end in "\*".
    EXPECT_EQ(FindFirstFile("C:\\*.txt", &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FileSystemTest, ReadOnlyFilesAreNeitherDeletedNorReplacedUntilTheAttributeIsCleared) {
    ASSERT_EQ(SHCreateDirectoryEx("C:\\R"), ERROR_SUCCESS);
    ASSERT_TRUE(Put("C:\\R\\kept", "old"));
    ASSERT_TRUE(Put("C:\\R\\new", "new"));
    // This takes the write permission bits from the host file, which the attribute is then read
    // back from.
    ASSERT_TRUE(SetFileAttributes("C:\\R\\kept", FILE_ATTRIBUTE_READONLY));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesEx("C:\\R\\kept", &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(DeleteFile("C:\\R\\kept"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileEx("C:\\R\\new", "C:\\R\\kept", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The open itself must fail: CREATE_ALWAYS truncates while opening, so a later refusal would
    // already have lost the "old" that is read next.
    EXPECT_FALSE(Put("C:\\R\\kept", "overwritten"));
    EXPECT_EQ(Get("C:\\R\\kept"), "old");

    // Any value without the read-only bit clears it; FILE_ATTRIBUTE_NORMAL is such a value.
    ASSERT_TRUE(SetFileAttributes("C:\\R\\kept", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile("C:\\R\\kept"));
}

TEST_F(FileSystemTest, RemovingAFolderTakesOnlyEmptyOnesAndLinksWithoutWhatTheyPointAt) {
    ASSERT_EQ(SHCreateDirectoryEx("C:\\D\\full"), ERROR_SUCCESS);
    ASSERT_EQ(SHCreateDirectoryEx("C:\\D\\empty"), ERROR_SUCCESS);
    ASSERT_TRUE(Put("C:\\D\\full\\file", "x"));
    // The link points at the folder that is not empty, so removing it can succeed only if the link
    // itself is removed.
    fs::create_directory_symlink(machine.Root() / "drive_c/D/full", machine.Root() / "drive_c/D/link");

    EXPECT_FALSE(RemoveDirectory("C:\\D\\full"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectory("C:\\D\\full\\file"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectory("C:\\D\\missing"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectory("C:\\D\\empty"));
    EXPECT_TRUE(RemoveDirectory("C:\\D\\link"));
    EXPECT_EQ(Get("C:\\D\\full\\file"), "x");
}

TEST_F(FileSystemTest, TimesAreSetOnFilesAndOnFoldersOpenedWithBackupSemantics) {
    ASSERT_EQ(SHCreateDirectoryEx("C:\\T"), ERROR_SUCCESS);
    ASSERT_TRUE(Put("C:\\T\\file", "x"));
    // 1577836800 seconds after 1970 are 132223104000000000 ticks since 1601, or
    // 0x01D5C03669050000, split here into low and high halves.
    const FILETIME year2020{0x69050000, 0x01D5C036};  // 2020-01-01T00:00:00Z
    // Without FILE_FLAG_BACKUP_SEMANTICS the folder is refused, even for changing its times only.
    EXPECT_EQ(CreateFile("C:\\T", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    for (const char* path : {"C:\\T\\file", "C:\\T"}) {
        HANDLE handle = CreateFile(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
        // The null creation time must not make the call fail.
        EXPECT_TRUE(SetFileTime(handle, nullptr, &year2020, &year2020)) << path;
        CloseHandle(handle);
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesEx(path, &data));
        EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, year2020.dwHighDateTime) << path;
        EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, year2020.dwLowDateTime) << path;
        EXPECT_EQ(data.ftLastAccessTime.dwLowDateTime, year2020.dwLowDateTime) << path;
    }
}

TEST_F(FileSystemTest, TheChangeHookSeesEveryChangeAndCanRefuseIt) {
    std::vector<std::pair<FileChange, std::string>> seen;
    // The hook notes a change before it answers, so the refused delete is in the list as well. It
    // holds a reference to the local list and therefore has to be removed before the test ends.
    SetFileChangeHook([&](FileChange change, std::string_view path) {
        seen.emplace_back(change, std::string(path));
        return change == FileChange::DeleteFile ? ERROR_IO_DEVICE : ERROR_SUCCESS;
    });
    EXPECT_EQ(SHCreateDirectoryEx("C:\\H\\sub"), ERROR_SUCCESS);
    EXPECT_EQ(SHCreateDirectoryEx("C:\\H\\sub"), ERROR_ALREADY_EXISTS);  // no change, not asked
    // One Put asks twice, for creating and for writing; its flush and close do not ask.
    EXPECT_TRUE(Put("C:\\H\\sub\\a", "a"));
    EXPECT_EQ(Get("C:\\H\\sub\\a"), "a");  // reading is not asked
    EXPECT_TRUE(MoveFileEx("C:\\H\\sub\\a", "C:\\H\\b", 0));
    EXPECT_FALSE(DeleteFile("C:\\H\\b"));
    EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
    EXPECT_TRUE(RemoveDirectory("C:\\H\\sub"));
    SetFileChangeHook(nullptr);
    EXPECT_EQ(Get("C:\\H\\b"), "a");  // the refused delete changed nothing

    using Change = std::pair<FileChange, std::string>;
    // Two folders were made by the first call, but the hook is asked once, with the full path. The
    // move is reported under its old name.
    EXPECT_EQ(seen, (std::vector<Change>{{FileChange::CreateDirectory, "C:\\H\\sub"},
                                         {FileChange::CreateFile, "C:\\H\\sub\\a"},
                                         {FileChange::WriteFile, "C:\\H\\sub\\a"},
                                         {FileChange::MoveFile, "C:\\H\\sub\\a"},
                                         {FileChange::DeleteFile, "C:\\H\\b"},
                                         {FileChange::RemoveDirectory, "C:\\H\\sub"}}));
}

}  // namespace
}  // namespace Win
