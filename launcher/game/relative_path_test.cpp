/*
 * Checks contained_relative_path from both sides: texts that come back in normal form and texts
 * that must give no path.
 */
#include "launcher/game/relative_path.h"

#include <gtest/gtest.h>

namespace projection {
namespace {

TEST(ContainedRelativePath, NormalisesSeparatorsAndDropsEmptyComponents) {
    EXPECT_EQ(contained_relative_path("r6/scripts//VantorelMP/a.reds"), "r6\\scripts\\VantorelMP\\a.reds");
    EXPECT_EQ(contained_relative_path("red4ext\\plugins\\"), "red4ext\\plugins");
    EXPECT_EQ(contained_relative_path("archive\\pc\\mod\\VantorelRP_ui.archive.xl"),
              "archive\\pc\\mod\\VantorelRP_ui.archive.xl");
    // Dots are refused only as a whole component or at its end, so names that start with or
    // contain ".." pass.
    EXPECT_EQ(contained_relative_path("..name\\x..y"), "..name\\x..y");
}

// "a/../b" would still end up inside the folder, but it is refused too, because ".." is never
// resolved.
TEST(ContainedRelativePath, RefusesEverythingThatCouldNameAPlaceOutside) {
    const char* refused[] = {
        "",          "/",           "\\",          "..",           "..\\x",        "a\\..\\..\\b",
        "a/../b",    ".\\a",        "C:\\Windows", "C:Windows",    "c:",           "\\\\server\\share\\x",
        "//server/share", "\\\\?\\C:\\x", "/etc/passwd", "a\\b:stream", "a\\b.",      "a\\b ",
        "a\\con<",   "a\\x|y",      "a\\tab\there",
    };
    // The text is printed on failure, since the loop alone would not tell which entry got through.
    for (const char* text : refused) {
        EXPECT_FALSE(contained_relative_path(text)) << text;
    }
}

}  // namespace
}  // namespace projection
