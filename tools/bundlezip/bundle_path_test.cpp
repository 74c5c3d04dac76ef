/*
 * Pins down the path rules that the bundle relies on: which paths are accepted, and an order that
 * ignores case first and uses raw bytes only to break ties. The order is tested pair by pair and
 * then through std::sort on a realistic list.
 */
#include "tools/bundlezip/bundle_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace bundlezip {
namespace {

TEST(BundlePath, AcceptsRelativeForwardSlashPaths) {
    // Spaces and dots inside a name are fine; only a part that is wholly "." or ".." is refused.
    for (const char* path : {"vantorel-mod.json", "red4ext/plugins/VantorelMP/vantorel.ini",
                             "a b/c.d.e", "r6/x_y-z"}) {
        EXPECT_EQ(path_problem(path), "") << path;
    }
}

TEST(BundlePath, RefusesPathsThatCannotNameAFileOfTheGameFolder) {
    // "a/" fails on the empty part after its slash, and "C:/x" on the colon, which is what keeps
    // drive letters out.
    for (const char* path : {"", "/etc/passwd", "a\\b", "a//b", "a/", "./a", "a/../b", "..", "C:/x",
                             "a/b?", "a\tb", "a\x7f", "a|b"}) {
        EXPECT_NE(path_problem(path), "") << path;
    }
}

TEST(BundlePath, OrdersWithoutRegardToCaseThenByBytes) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"alpha", "Zeta"},     // case ignored: a < z although 'Z' < 'a' in bytes
        {"a_b", "aB"},         // '_' sorts before the small letter 'b' once capitals are lowered
        {"a-b.js", "a/x.js"},  // '-' < '/': a sibling file can come before a folder's contents
        {"a/x.js", "a0"},      // '/' < '0'
        {"Readme", "readme"},  // equal without case: raw bytes decide
        {"r6/Sync/b", "r6/sync/c"},
    };
    for (const Case& c : cases) {
        // Checking both directions shows that each pair is strictly ordered; std::sort needs that,
        // and also that a path is never less than itself.
        EXPECT_TRUE(bundle_path_less(c.before, c.after)) << c.before << " < " << c.after;
        EXPECT_FALSE(bundle_path_less(c.after, c.before)) << c.after << " < " << c.before;
    }
    EXPECT_FALSE(bundle_path_less("same", "same"));
}

TEST(BundlePath, SortsAListIntoTheBundleOrder) {
    std::vector<std::string> paths = {"red4ext/plugins/VantorelMP/webui.json",
                                      "archive/pc/mod/X.archive",
                                      "red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll",
                                      "bin/x64/winmm.dll",
                                      "red4ext/RED4ext.dll",
                                      "red4ext/plugins/ArchiveXL/ArchiveXL.dll"};
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return bundle_path_less(a, b); });
    // "red4ext/RED4ext.dll" comes last because its 'R' is compared as 'r', after the 'p' of
    // "plugins"; by raw bytes it would come before all the plugin files.
    const std::vector<std::string> expected = {"archive/pc/mod/X.archive",
                                               "bin/x64/winmm.dll",
                                               "red4ext/plugins/ArchiveXL/ArchiveXL.dll",
                                               "red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll",
                                               "red4ext/plugins/VantorelMP/webui.json",
                                               "red4ext/RED4ext.dll"};
    EXPECT_EQ(paths, expected);
}

}  // namespace
}  // namespace bundlezip
