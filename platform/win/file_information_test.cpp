// What a handle tells of its file, links opened as themselves, folder flushes, write-through
// renames and the power cuts of file_faults.h.
#include "platform/win/file_information.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/file_faults.h"
#include "platform/win/files.h"
#include "platform/win/temporary_machine.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

// On Windows an open file can be renamed only if its handle shares delete access, which the rename
// test relies on.
constexpr uint32_t kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Each test gets its own machine with a scratch folder, reached under two spellings: At gives the
// Windows path for the calls under test, Host the host path for preparing and checking files
// without those calls.
class FileInformationTest : public testing::Test {
protected:
    std::string At(const std::string& name) const { return machine.Windows(machine.Scratch() / name); }
    fs::path Host(const std::string& name) const { return machine.Scratch() / name; }
    // Bypasses WriteFile, so the power-cut tracking doesn't see these bytes. The temporary stream
    // closes at the end of the statement, which makes the text readable by the next line.
    void WriteHost(const std::string& name, const std::string& text) const {
        std::ofstream(Host(name), std::ios::binary) << text;
    }
    // A file that can't be opened reads as an empty string.
    std::string ReadHost(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A short write counts as a failure, even if the call itself succeeds.
    static bool Write(HANDLE file, const std::string& text) {
        uint32_t written = 0;
        return WriteFile(file, text.data(), static_cast<uint32_t>(text.size()), &written) && written == text.size();
    }

    TemporaryMachine machine;
};

// The high half is widened before the shift, which would otherwise push it out of 32 bits. High 1
// and low 0 give 4294967296.
uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
}

TEST_F(FileInformationTest, DescribesTheOpenedFileEvenAfterARename) {
    WriteHost("a.txt", "12345");
    HANDLE file = CreateFile(At("a.txt"), GENERIC_READ, kShareAll, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION before;
    ASSERT_TRUE(GetFileInformationByHandle(file, &before));
    ASSERT_TRUE(MoveFileEx(At("a.txt"), At("b.txt"), 0));
    BY_HANDLE_FILE_INFORMATION after;
    ASSERT_TRUE(GetFileInformationByHandle(file, &after));
    EXPECT_EQ(SizeOf(after), 5u);
    EXPECT_EQ(after.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(after.nNumberOfLinks, 1u);
    // The two index halves identify the file, so equal values before and after show that the
    // handle still means the same one.
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    // Read by the new name, to compare the handle's answer with what a lookup by path gives.
    WIN32_FILE_ATTRIBUTE_DATA byName;
    ASSERT_TRUE(GetFileAttributesEx(At("b.txt"), &byName));
    EXPECT_EQ(after.ftLastWriteTime.dwLowDateTime, byName.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);
    CloseHandle(file);
}

TEST_F(FileInformationTest, TellsFoldersPipesAndReadOnlyFiles) {
    fs::create_directory(Host("folder"));
    ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
    WriteHost("locked.txt", "x");
    // Without any write permission the file must show up as read-only.
    fs::permissions(Host("locked.txt"), fs::perms::owner_read);
    struct Case {
        std::string name;
        uint32_t flags;
        uint32_t attributes;
        uint32_t type;
    } cases[] = {
        {"folder", FILE_FLAG_BACKUP_SEMANTICS, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK},
        {"pipe", 0, FILE_ATTRIBUTE_NORMAL, FILE_TYPE_PIPE},  // opened at once, nobody writing
        {"locked.txt", 0, FILE_ATTRIBUTE_READONLY, FILE_TYPE_DISK},
    };
    for (const Case& c : cases) {
        // The folder needs FILE_FLAG_BACKUP_SEMANTICS to be opened at all; the other two cases
        // pass no flags.
        HANDLE file = CreateFile(At(c.name), GENERIC_READ, kShareAll, OPEN_EXISTING, c.flags);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.name;
        BY_HANDLE_FILE_INFORMATION information;
        ASSERT_TRUE(GetFileInformationByHandle(file, &information)) << c.name;
        EXPECT_EQ(information.dwFileAttributes, c.attributes) << c.name;
        EXPECT_EQ(GetFileType(file), c.type) << c.name;
        CloseHandle(file);
    }
    EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, nullptr));
    EXPECT_EQ(GetFileType(nullptr), FILE_TYPE_UNKNOWN);
    // Checks the code left by GetFileType, the last call made.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileInformationTest, ALinkOpenedAsItselfIsNeverReadWrittenNorTruncated) {
    WriteHost("target.txt", "keep");
    fs::create_symlink(Host("target.txt"), Host("link.txt"));
    // CREATE_ALWAYS is the telling case: had the open followed the link, it would have emptied the
    // target. The other two must open the existing link just the same.
    for (uint32_t disposition : {OPEN_EXISTING, CREATE_ALWAYS, OPEN_ALWAYS}) {
        HANDLE link = CreateFile(At("link.txt"), GENERIC_READ | GENERIC_WRITE, kShareAll, disposition,
                                 FILE_FLAG_OPEN_REPARSE_POINT);
        ASSERT_NE(link, INVALID_HANDLE_VALUE) << disposition;
        BY_HANDLE_FILE_INFORMATION information;
        ASSERT_TRUE(GetFileInformationByHandle(link, &information));
        // An exact match: the reparse point attribute stands alone, without FILE_ATTRIBUTE_NORMAL
        // or anything from the target.
        EXPECT_EQ(information.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
        char byte;
        uint32_t count = 0;
        EXPECT_FALSE(ReadFile(link, &byte, 1, &count));
        EXPECT_FALSE(Write(link, "x"));
        // Belongs to the failed write; the code left by the read before it is not checked.
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        CloseHandle(link);
    }
    EXPECT_EQ(ReadHost("target.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(Host("link.txt")));

    // On something that isn't a link the flag must make no difference.
    HANDLE plain = CreateFile(At("target.txt"), GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_NE(plain, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION information;
    ASSERT_TRUE(GetFileInformationByHandle(plain, &information));
    EXPECT_EQ(information.dwFileAttributes, FILE_ATTRIBUTE_NORMAL) << "a file is opened as usual";
    CloseHandle(plain);
}

TEST_F(FileInformationTest, AFolderOpenedForWritingCanBeFlushedButNotWritten) {
    fs::create_directory(Host("folder"));
    HANDLE folder = CreateFile(At("folder"), GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    // Flushing a folder is how a caller gets new or renamed entries onto the disk, so the handle
    // must allow it although it can't take bytes.
    EXPECT_TRUE(FlushFileBuffers(folder));
    EXPECT_FALSE(Write(folder, "x"));
    CloseHandle(folder);
    // The same open without FILE_FLAG_BACKUP_SEMANTICS is refused, which shows that the flag made
    // the first one work.
    EXPECT_EQ(CreateFile(At("folder"), GENERIC_WRITE, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileInformationTest, AWriteThroughRenameReplacesAcrossFolders) {
    fs::create_directory(Host("from"));
    WriteHost("from/new.txt", "new");
    WriteHost("old.txt", "old");
    // Source and target lie in different folders, and the target exists, so the rename has to
    // replace it.
    EXPECT_TRUE(MoveFileEx(At("from\\new.txt"), At("old.txt"), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadHost("old.txt"), "new");
    EXPECT_FALSE(fs::exists(Host("from/new.txt")));
    EXPECT_FALSE(MoveFileEx(At("missing.txt"), At("x.txt"), MOVEFILE_WRITE_THROUGH));
    // The scratch folder exists and only the name is missing, hence the file code and not
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A power cut keeps what was flushed, under the name the file has by then, and nothing more.
TEST_F(FileInformationTest, APowerCutDropsWhatWasNeverFlushed) {
    // Written before tracking starts, so these 7 bytes count as already on the disk.
    WriteHost("log.txt", "before;");
    TrackUnflushedWrites();
    // A new file had length 0 before its first write, and without a flush that is what the cut
    // returns it to.
    HANDLE copy = CreateFile(At("copy.part"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(Write(copy, "whole copy"));
    CloseHandle(copy);
    // Renamed after its handle is closed, so the tracking has to follow the file itself and not
    // the name it was written under.
    ASSERT_TRUE(MoveFileEx(At("copy.part"), At("copy.txt"), MOVEFILE_REPLACE_EXISTING));

    HANDLE flushed = CreateFile(At("flushed.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(Write(flushed, "on disk"));
    // Fixes the kept length at 7 bytes. The next write makes the file 16 bytes long, and the cut
    // takes it back to 7.
    ASSERT_TRUE(FlushFileBuffers(flushed));
    ASSERT_TRUE(Write(flushed, " and lost"));
    CloseHandle(flushed);

    // Appending to the existing file grows it from 7 to 13 bytes. Its length before this first
    // tracked write was 7, so "before;" survives without any flush.
    HANDLE log = CreateFile(At("log.txt"), FILE_APPEND_DATA, kShareAll, OPEN_ALWAYS);
    ASSERT_TRUE(Write(log, "after;"));
    CloseHandle(log);

    DropUnflushedWrites();
    // The rename is kept but the data is not: the new name stands for an empty file, the typical
    // result of renaming a copy without flushing it first.
    EXPECT_EQ(ReadHost("copy.txt"), "");
    EXPECT_EQ(ReadHost("flushed.txt"), "on disk");
    EXPECT_EQ(ReadHost("log.txt"), "before;");

    // Also written without a flush, but after the tracking ended, so the second cut has nothing
    // recorded for it.
    HANDLE later = CreateFile(At("later.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(Write(later, "kept"));
    CloseHandle(later);
    DropUnflushedWrites();
    EXPECT_EQ(ReadHost("later.txt"), "kept") << "the cut ended the tracking";
}

}  // namespace
}  // namespace Win
