/*
 * Checks how the bundle's file list is read, filtered and replaced by a folder walk, and how save
 * paths are split. The folder tests build a real bundle below a sandbox, since the filter asks the
 * disk whether each path exists.
 */
#include "launcher/game/bundle_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/testing/sandbox.h"

namespace projection {
namespace {

using testing_support::Sandbox;

class BundleFilesTest : public testing::Test {
protected:
    Sandbox sandbox;
    std::string source() const { return sandbox.root_text() + "\\bundle"; }
    void put(const std::string& relative, const std::string& bytes = "x") const {
        Sandbox::write(sandbox.at("bundle/" + relative), bytes);
    }
};

TEST_F(BundleFilesTest, TheListIsNormalisedFilteredAndKeepsItsOrder) {
    put("r6/scripts/VantorelMP/a.reds");
    // Makes the number 42 in the list survive as the text "42"; the 7 beside it has no file and is
    // dropped.
    put("42");
    put("saves/VantorelRP-Base/sav.dat");
    put("red4ext/RED4ext.dll");
    // Lies inside the bundle, so a filter that merely stripped the ".." from "..\outside.txt"
    // would find this file and wrongly list it.
    put("outside.txt");
    put("bundle-files.json",
        R"(["r6/scripts//VantorelMP/a.reds", 42, 7, "missing.dll", "..\\outside.txt", "C:\\x",
            "Vantorel-Mod.json", "BUNDLE-FILES.JSON", "saves\\VantorelRP-Base\\sav.dat", "red4ext\\RED4ext.dll"])");
    EXPECT_EQ(read_bundle_files(source()),
              (std::vector<std::string>{"r6\\scripts\\VantorelMP\\a.reds", "42", "saves\\VantorelRP-Base\\sav.dat",
                                        "red4ext\\RED4ext.dll"}));
}

TEST_F(BundleFilesTest, WithoutAUsableListEveryFileOfTheFolderIsTaken) {
    put("red4ext/RED4ext.dll");
    put("r6/scripts/VantorelMP/a.reds");
    put("vantorel-mod.json");
    // The empty string stands for no list file and has to come first, because a list written in
    // one round stays on disk for the next. In the later rounds the walk also meets
    // bundle-files.json itself and must leave it out.
    for (const char* list : {"", "{\"files\":[]}", "not json"}) {
        if (*list != '\0') {
            put("bundle-files.json", list);
        }
        std::vector<std::string> files = read_bundle_files(source());
        // Sorted so that the test does not depend on the order in which the walk meets the
        // folders; "r6" sorts before "red4ext".
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"r6\\scripts\\VantorelMP\\a.reds", "red4ext\\RED4ext.dll"})) << list;
    }
}

TEST(SavePaths, SaveFolderAndPathBelowSaves) {
    EXPECT_TRUE(is_save_path("Saves\\VantorelRP-Base\\sav.dat"));
    EXPECT_FALSE(is_save_path("r6\\saves\\x"));
    EXPECT_EQ(save_folder_name("saves\\VantorelRP-Base\\sav.dat"), "VantorelRP-Base");
    EXPECT_FALSE(save_folder_name("saves"));
    EXPECT_EQ(path_in_saves("saves\\VantorelRP-Base\\sav.dat"), "VantorelRP-Base\\sav.dat");
}

}  // namespace
}  // namespace projection
