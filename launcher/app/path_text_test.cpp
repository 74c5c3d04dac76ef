/*
 * Checks the path functions, mostly with tables of inputs and expected texts; a failing row prints
 * its input. Nearly all cases are pure text and need no preparation. The absolute path test is the
 * exception: it builds a temporary machine and moves the whole process into a folder there, so it
 * has to move back before it ends.
 */
#include "launcher/app/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/temporary_machine.h"

namespace util {
namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(NormalizePath, ResolvesDotsPrefixesAndRoots) {
    // The odd rows show limits of the prefix rules: "1:\x" has no drive letter, so "1:" is an
    // ordinary part, and "\\server" without a share loses one backslash.
    const TextCase cases[] = {
        {"C:/Games/./x/../y", "C:\\Games\\y"},
        {"..\\a\\..\\..", "..\\.."},
        {"\\..\\a", "\\a"},
        {"", "."},
        {"C:", "C:"},
        {"C:\\", "C:\\"},
        {"\\\\server\\share\\a\\.\\b", "\\\\server\\share\\a\\b"},
        {"\\\\?\\C:\\x\\..\\y", "\\\\?\\C:\\y"},
        {"C:\\a\\..\\..\\b", "C:\\b"},
        {"a\\\\b\\.\\", "a\\b"},
        {"a\\..", "."},
        {"\\\\server", "\\server"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"c:relative\\..\\..", "c:.."},
        {"1:\\x", "1:\\x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_path(c.input), c.expected) << c.input;
    }
}

TEST(ParentDir, KeepsRootsAndFallsBackToDot) {
    // A backslash at the end counts as the last one, so "C:\Games\" gives "C:\Games" and not the
    // drive root.
    const TextCase cases[] = {
        {"C:\\Games", "C:\\"},
        {"\\x", "\\"},
        {"name", "."},
        {"a\\b\\c", "a\\b"},
        {"a/b", "."},
        {"C:\\Games\\", "C:\\Games"},
        {"", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parent_dir(c.input), c.expected) << c.input;
    }
}

TEST(FileName, TakesTheLastPartAfterEitherSlash) {
    const TextCase cases[] = {
        {"C:\\Games\\Cyberpunk 2077\\", "Cyberpunk 2077"},
        {"bin/x64/Cyberpunk2077.exe", "Cyberpunk2077.exe"},
        {"a\\b/c", "c"},
        {"plain", "plain"},
        {"\\\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_name(c.input), c.expected) << c.input;
    }
}

TEST(JoinNormalized, NormalisesTheJoinAndTakesTheOtherSideWhenOneIsEmpty) {
    EXPECT_EQ(join_normalized("C:\\Games\\x", "..\\y"), "C:\\Games\\y");
    EXPECT_EQ(join_normalized("", "a/./b"), "a\\b");
    EXPECT_EQ(join_normalized("C:/a/", ""), "C:\\a");
    EXPECT_EQ(join_normalized("", ""), ".");
}

TEST(PathJoin, AddsOneBackslashUnlessThePartIsEmpty) {
    EXPECT_EQ(path_join("C:\\a", "b.json"), "C:\\a\\b.json");
    EXPECT_EQ(path_join("C:\\a", ""), "C:\\a");
}

TEST(AbsolutePath, ResolvesAgainstTheCurrentFolderAndNormalises) {
    Win::TemporaryMachine machine;
    std::filesystem::path work = machine.Root() / "drive_c" / "Games" / "Work";
    std::filesystem::create_directories(work);
    // The current folder belongs to the process, not to this test, so it is remembered here for
    // the last line.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    // "\rooted" takes just the drive from the current folder. The share row cannot climb above
    // "\\server\share", since that is all prefix.
    const TextCase cases[] = {
        {"file.txt", "C:\\Games\\Work\\file.txt"},
        {"..\\other/x", "C:\\Games\\other\\x"},
        {"\\rooted", "C:\\rooted"},
        {"D:/a/./b/../c", "D:\\a\\c"},
        {"\\\\server\\share\\..\\x", "\\\\server\\share\\x"},
        {"", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(absolute_path(c.input), c.expected) << c.input;
    }
    std::filesystem::current_path(before);
}

TEST(PathToString, ReplacesIllFormedBytes) {
    EXPECT_EQ(path_to_string("C:\\caf\xC3\xA9"), "C:\\caf\xC3\xA9");
    // The byte FF can never occur in UTF-8; it becomes the three bytes of U+FFFD.
    EXPECT_EQ(path_to_string("C:\\bad\xFF"), "C:\\bad\xEF\xBF\xBD");
}

}  // namespace
}  // namespace util
