/*
 * Tests how the bundle's entry list is gathered, merged and refused. Where the disk matters they
 * use real files in a temporary folder; where only planning matters they use made-up source paths.
 * Two helpers reduce results to something a matcher can compare: one keeps a plan's paths, the
 * other turns a refusal into its message. The expectations name exact positions, since the plan's
 * order becomes the archive's order.
 */
#include "tools/bundlezip/bundle_sources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/bundlezip/test_files.h"

namespace bundlezip {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> paths_of(const std::vector<BundleEntry>& entries) {
    std::vector<std::string> paths;
    for (const BundleEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

// An accepted plan gives an empty string, which contains none of the expected fragments, so a
// missing refusal fails its case. Exceptions other than std::runtime_error pass through and fail
// the test.
std::string plan_error(std::vector<BundleEntry> files,
                       const std::vector<std::string>& placeholders) {
    try {
        plan_bundle(std::move(files), placeholders);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(BundleSources, CollectsEveryFileOfTheTreeAndNoFolder) {
    TempFolder tree;
    tree.write("vantorel-mod.json", "{}");
    tree.write("r6/config/redsUserHints/ArchiveXL.toml", "");
    // This folder stays empty, so the two-element expectation below also shows that a folder
    // yields no entry.
    std::filesystem::create_directories(tree.path() / "r6/scripts/VantorelMP");
    std::vector<BundleEntry> entries = plan_bundle(collect_tree(tree.path()), {});
    EXPECT_THAT(paths_of(entries),
                ElementsAre("r6/config/redsUserHints/ArchiveXL.toml", "vantorel-mod.json"));
    EXPECT_EQ(entries[0].source, tree.path() / "r6/config/redsUserHints/ArchiveXL.toml");
    EXPECT_FALSE(entries[0].placeholder);
}

TEST(BundleSources, ReadsThePlaceholderListSkippingCommentsAndBlankLines) {
    TempFolder folder;
    // Line endings are mixed on purpose: a lone "\r\n" must count as blank, and the carriage
    // return after A.archive must not become part of the path.
    const auto list = folder.write("placeholders.txt",
                                   "# resource archives\r\narchive/pc/mod/A.archive\r\n\n"
                                   "bin/x64/winmm.dll\n# end\n");
    EXPECT_THAT(read_placeholder_list(list),
                ElementsAre("archive/pc/mod/A.archive", "bin/x64/winmm.dll"));
    EXPECT_THROW(read_placeholder_list(folder.path() / "missing.txt"), std::runtime_error);
}

TEST(BundleSources, MergesPlaceholdersIntoTheEntryOrder) {
    const std::vector<BundleEntry> files = {
        {"red4ext/plugins/VantorelMP/vantorel.ini", "/src/ini", false},
        {"engine/config/base/scripts.ini", "/src/scripts", false}};
    const std::vector<BundleEntry> entries =
        plan_bundle(files, {"red4ext/RED4ext.dll", "bin/x64/winmm.dll"});
    // The last two show that case is ignored in the order: "plugins" comes before "RED4ext.dll" as
    // p before r, while a plain byte comparison would put the capital R first.
    EXPECT_THAT(paths_of(entries),
                ElementsAre("bin/x64/winmm.dll", "engine/config/base/scripts.ini",
                            "red4ext/plugins/VantorelMP/vantorel.ini", "red4ext/RED4ext.dll"));
    EXPECT_TRUE(entries[0].placeholder);
    EXPECT_TRUE(entries[0].source.empty());
    EXPECT_FALSE(entries[1].placeholder);
}

TEST(BundleSources, RefusesEntriesThatWouldClashInAGameFolder) {
    struct Case {
        std::vector<BundleEntry> files;
        std::vector<std::string> placeholders;
        const char* message;
    };
    // In the fourth row the file mods/x meets a path that needs a folder Mods/x, which is the same
    // name on Windows.
    const Case cases[] = {
        {{{"bin/x64/winmm.dll", "/src/a", false}},
         {"bin/x64/winmm.dll"},
         "listed as a placeholder but the real file"},
        {{{"a/B.txt", "/src/a", false}, {"a/b.txt", "/src/b", false}}, {}, "differ only in case"},
        {{{"a.txt", "/src/a", false}, {"a.txt", "/src/b", false}}, {}, "given twice"},
        {{{"mods/x", "/src/a", false}}, {"Mods/x/y.dll"}, "both a file and a folder"},
        {{{"bundle-files.json", "/src/a", false}}, {}, "written by the bundle itself"},
        {{}, {"../outside.dll"}, "\"..\""},
        {{}, {"C:/Windows/win.ini"}, "Windows refuses"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(plan_error(c.files, c.placeholders), HasSubstr(c.message)) << c.message;
    }
}

TEST(BundleSources, PlaceholdersSayWhatTheyStandFor) {
    const std::string text = placeholder_text("red4ext/RED4ext.dll");
    EXPECT_THAT(text, HasSubstr("PLACEHOLDER"));
    EXPECT_THAT(text, HasSubstr("red4ext/RED4ext.dll"));
    EXPECT_NE(text, placeholder_text("bin/x64/winmm.dll"));
}

}  // namespace
}  // namespace bundlezip
