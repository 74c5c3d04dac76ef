/*
 * Checks the mapping between Windows path texts and host paths against a small machine built on
 * disk. The fixture creates two drive folders with mixed-case entries and names their parent as
 * the machine root, so that look-ups have real spellings to find. Tables then cover accepted and
 * refused texts, followed by the way back and by round trips in which both directions must agree.
 */
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class PathMappingTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders; the removal below clears what an earlier process with the same id may have
        // left.
        root_ = fs::temp_directory_path() / ("vantorel-paths-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "drive_c" / "Users" / "Player" / "AppData");
        fs::create_directories(root_ / "drive_d" / "Games");
        std::ofstream(root_ / "drive_c" / "Users" / "Player" / "Notes.TXT") << "x";
        Win::SetMachineRoot(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(PathMappingTest, WindowsTextsMapToHostPaths) {
    struct Case {
        const char* windows;
        const char* host;  // "drive_..." lies under the machine root
    };
    // The rows reach the different look-ups. "C:\Users\Player\new.ini" has an existing parent, so
    // just the last name is searched for. "C:\Users\Player\appdata\new.ini" has a parent in other
    // letters, so each part is matched in turn and new.ini stays as written. "New Folder\file.ini"
    // is missing in its last two parts and keeps both spellings.
    const Case cases[] = {
        {"C:\\Users\\Player\\AppData", "drive_c/Users/Player/AppData"},
        {"c:/users/PLAYER/appdata", "drive_c/Users/Player/AppData"},
        {"C:\\USERS\\player\\notes.txt", "drive_c/Users/Player/Notes.TXT"},
        {"C:\\Users\\Player\\notes.txt", "drive_c/Users/Player/Notes.TXT"},
        {"C:\\Users\\Player\\appdata\\new.ini", "drive_c/Users/Player/AppData/new.ini"},
        {"C:\\Users\\Player\\new.ini", "drive_c/Users/Player/new.ini"},
        {"C:\\Users\\Player\\New Folder\\file.ini", "drive_c/Users/Player/New Folder/file.ini"},
        {"C:\\", "drive_c"},
        {"C:\\Users\\.\\Player\\..\\Player", "drive_c/Users/Player"},
        {"D:\\games\\", "drive_d/Games"},
        {"\\\\?\\C:\\Users", "drive_c/Users"},
        {"Z:\\tmp\\x\\game", "/tmp/x/game"},
        {"z:/", "/"},
        {"red4ext\\logs", "red4ext/logs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        std::optional<fs::path> host = Win::ToHostPath(c.windows);
        ASSERT_TRUE(host.has_value());
        std::string_view expected = c.host;
        fs::path wanted = expected.starts_with("drive_") ? root_ / expected : fs::path(expected);
        EXPECT_EQ(host->lexically_normal(), wanted.lexically_normal());
    }
}

TEST_F(PathMappingTest, RefusesTextsThatLeaveADriveOrNameNone) {
    // The texts fail for different reasons: a drive without a separator after it, a start that
    // names no drive, or a ".." that climbs too far. "a\..\..\b" shows that a relative text may
    // not leave its start either.
    const char* refused[] = {
        "",
        "C:..\\x",
        "C:",
        "C:foo",
        "\\foo\\bar",
        "\\\\server\\share\\x",
        "C:\\..\\secret",
        "C:\\Users\\..\\..\\drive_d",
        "Z:\\..\\etc",
        "..\\outside",
        "a\\..\\..\\b",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Win::ToHostPath(text).has_value());
    }
    // The length is passed because the text holds a NUL: C, colon, backslash, a, NUL and b make 6.
    EXPECT_FALSE(Win::ToHostPath(std::string_view("C:\\a\0b", 6)).has_value());
}

TEST_F(PathMappingTest, HostPathsGetTheirDriveBack) {
    EXPECT_EQ(Win::ToWindowsPath(root_ / "drive_c" / "Users" / "Player"), "C:\\Users\\Player");
    EXPECT_EQ(Win::ToWindowsPath(root_ / "drive_c"), "C:\\");
    EXPECT_EQ(Win::ToWindowsPath(root_ / "drive_d" / "Games" / ".." / "Games"), "D:\\Games");
    EXPECT_EQ(Win::ToWindowsPath("/tmp/x/game"), "Z:\\tmp\\x\\game");
    EXPECT_EQ(Win::ToWindowsPath("/"), "Z:\\");
    // Two letters after "drive_" name no drive, so the folder keeps its place under the machine
    // root's own Z: text.
    EXPECT_EQ(Win::ToWindowsPath(root_ / "drive_cx"), Win::ToWindowsPath(root_) + "\\drive_cx");
}

TEST_F(PathMappingTest, RoundTripsThroughBothDirections) {
    // These texts already use the spelling on disk, or name files kept as written, so they come
    // back unchanged. A text in other letters would return with the letters of the existing entry.
    for (const char* text : {"C:\\Users\\Player\\Notes.TXT", "Z:\\tmp\\some where\\f.bin", "D:\\Games"}) {
        std::optional<fs::path> host = Win::ToHostPath(text);
        ASSERT_TRUE(host.has_value()) << text;
        EXPECT_EQ(Win::ToWindowsPath(*host), text);
    }
}

}  // namespace
