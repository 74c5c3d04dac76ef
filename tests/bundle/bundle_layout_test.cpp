// The built bundle ZIP: its order and manifest, and that it holds exactly the shipped tree, the
// plug-in of this build, the pages' made files and the listed placeholders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/bundle/built_bundle.h"
#include "tools/bundlezip/bundle_sources.h"
#include "tools/bundlezip/bundle_zip_check.h"
#include "tools/bundlezip/test_files.h"

namespace bundlezip {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

const fs::path kSource = VANTOREL_SOURCE_DIR;

TEST(BuiltBundle, EntryOrderAndManifestAgree) {
    EXPECT_THAT(check_bundle_zip(VANTOREL_BUNDLE_ZIP, "cyber"), IsEmpty());
}

TEST(BuiltBundle, HoldsExactlyTheTreeThePlugInThePagesMadeFilesAndThePlaceholders) {
    std::map<std::string, std::string> contents = read_built_bundle();
    contents.erase(std::string(kManifestName));
    for (const BundleEntry& file : collect_tree(kSource / "bundle/cyber")) {
        ASSERT_TRUE(contents.count(file.path)) << file.path;
        EXPECT_EQ(contents[file.path], read_host_file(file.source)) << file.path;
        contents.erase(file.path);
    }
    const std::string plugin = "red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll";
    ASSERT_TRUE(contents.count(plugin));
    EXPECT_EQ(contents[plugin], read_host_file(VANTOREL_PLUGIN_FILE));
    contents.erase(plugin);
    // The pages' files that the build makes (the icon table, fonts, licences), as it staged them.
    const fs::path pages = "red4ext/plugins/VantorelMP/ui";
    for (const BundleEntry& file : collect_tree(VANTOREL_UI_DIR)) {
        const std::string path = (pages / file.path).generic_string();
        if (fs::exists(kSource / "bundle/cyber" / path)) continue;
        ASSERT_TRUE(contents.count(path)) << path;
        EXPECT_EQ(contents[path], read_host_file(file.source)) << path;
        contents.erase(path);
    }
    for (const std::string& path : read_placeholder_list(kSource / "bundle/placeholders.txt")) {
        ASSERT_TRUE(contents.count(path)) << path;
        EXPECT_THAT(contents[path], HasSubstr("PLACEHOLDER")) << path;
        contents.erase(path);
    }
    EXPECT_THAT(contents, IsEmpty());
}

}  // namespace
}  // namespace bundlezip
