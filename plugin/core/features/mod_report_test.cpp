/*
 * Lays out real files and folders below the temporary directory and checks the report text built
 * from them. The tests create files through the native path but hand the code under test the
 * Windows form of the same root. Split and Fields take a report apart again; names whose order the
 * file system decides are compared as sets, while the order the report itself fixes is checked by
 * position. Loaded modules are passed as plain strings, so none of them has to exist.
 */
#include "plugin/core/features/mod_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/win/paths.h"
#include "plugin/core/base/game_folder.h"

namespace Vantorel {
namespace {

namespace fs = std::filesystem;

// Empty parts at the start or in the middle are kept, but one after a final separator is lost:
// "a,,b" gives three parts and "a," only one. Empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// Order and repeats are lost here, so this cannot show that a name was listed twice.
std::set<std::string> NameSet(const std::string& list) {
    std::vector<std::string> names = Split(list, ',');
    return {names.begin(), names.end()};
}

// The report's fields in order, as (key, value).
std::vector<std::pair<std::string, std::string>> Fields(const std::string& report) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> parts = Split(report, '|');
    EXPECT_EQ(parts.at(0), "MODS");
    for (size_t i = 1; i < parts.size(); ++i) {
        // Cuts at the first "=": "tweaks=" gives the value "". A part without "=" comes back whole
        // as both key and value, because npos + 1 wraps to 0.
        size_t equals = parts[i].find('=');
        fields.emplace_back(parts[i].substr(0, equals), parts[i].substr(equals + 1));
    }
    return fields;
}

// A game folder with mods of every kind, laid out as a player's would be.
class GameFolderTree : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; the removal below
        // clears what an earlier process with the same id may have left. The root itself appears
        // only with the first File or Folder call.
        root_ = fs::temp_directory_path() / ("vantorel-mods-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        game_ = Win::ToWindowsPath(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void File(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    void Folder(const fs::path& relative) { fs::create_directories(root_ / relative); }

    // Several entries are there to be left out or changed: names containing the report's
    // separators, a loose file among the plug-in folders and among the redmod folders, an
    // upper-case extension, and a .dll beside the .asi files.
    void LayOutMods() {
        Folder("red4ext/plugins/VantorelMP");
        Folder("red4ext/plugins/a,b");
        File("red4ext/plugins/ImmersiveThirdPerson/bin/ImmersiveThirdPerson.dll");
        File("red4ext/plugins/loose.txt");
        Folder("r6/scripts/VantorelMP");
        File("r6/scripts/x=y|z~w.reds");
        // With the two camera archives below this makes 202 files, more than the 150 a field may
        // hold. Those two are expected in the tpp field wherever the file system happens to place
        // them.
        for (int i = 0; i < 200; ++i) File("archive/pc/mod/a" + std::to_string(1000 + i) + ".archive");
        File("archive/pc/mod/IMMERSIVE_THIRD_PERSON_Main.archive");
        File("archive/pc/mod/jb_tpp_mod_v2.archive");
        Folder("mods/redmod_one");
        File("mods/not_a_folder.txt");
        File("bin/x64/a.asi");
        File("bin/x64/B.ASI");
        File("bin/x64/c.dll");
        File("bin/x64/plugins/d.asi");
        Folder("bin/x64/plugins/cyber_engine_tweaks/mods/jb_third_person_mod");
    }

    fs::path root_;
    std::string game_;
};

TEST_F(GameFolderTree, ReportsEveryFolderInItsFieldWithTheLimitsAndReplacements) {
    LayOutMods();
    ModReportSources sources{game_,
                             {game_ + "\\bin\\x64\\Cyberpunk2077.exe", game_ + "\\red4ext\\RED4ext.dll",
                              game_ + "\\red4ext\\plugins\\VantorelMP\\Vantorel.Red4Ext.dll", "Z:\\usr\\lib\\libc.so.6",
                              game_ + "\\bin\\x64\\ImmersiveThirdPerson.dll"},
                             std::string(64, 'f')};
    std::string report = BuildModReport(sources);
    EXPECT_EQ(report.find('\n'), std::string::npos);
    auto fields = Fields(report);
    std::vector<std::string> keys;
    for (const auto& [key, value] : fields) keys.push_back(key);
    ASSERT_EQ(keys, (std::vector<std::string>{"plugins", "scripts", "archives", "tweaks", "redmod", "asi", "cet",
                                              "modules", "tpp", "hash"}));
    std::map<std::string, std::string> field(fields.begin(), fields.end());

    // A comma left in "a,b" would show up here as two names; loose.txt is missing because this
    // field lists folders only.
    EXPECT_EQ(NameSet(field["plugins"]), (std::set<std::string>{"VantorelMP", "a_b", "ImmersiveThirdPerson"}));
    EXPECT_EQ(NameSet(field["scripts"]), (std::set<std::string>{"VantorelMP", "x_y_z_w.reds"}));
    EXPECT_EQ(Split(field["archives"], ',').size(), 150u);
    // Checked in the raw text: a field with nothing to list keeps its key and its place.
    EXPECT_NE(report.find("|tweaks=|redmod="), std::string::npos);
    EXPECT_EQ(field["redmod"], "redmod_one");
    std::vector<std::string> asi = Split(field["asi"], ',');
    ASSERT_EQ(asi.size(), 3u);
    // The first two come from bin/x64 in either order, and d.asi from its plugins folder follows
    // them. B.ASI matches in lower case but is reported as it is spelled.
    EXPECT_EQ((std::set<std::string>{asi[0], asi[1]}), (std::set<std::string>{"a.asi", "B.ASI"}));
    EXPECT_EQ(asi[2], "d.asi");
    EXPECT_EQ(field["cet"], "1");
    // Three of the five module paths remain, in the order given: the game's .exe and the library
    // outside the game folder are left out.
    EXPECT_EQ(field["modules"], "RED4ext.dll,Vantorel.Red4Ext.dll,ImmersiveThirdPerson.dll");
    std::vector<std::string> tpp = Split(field["tpp"], ',');
    ASSERT_EQ(tpp.size(), 5u) << field["tpp"];
    // Both archives come from one folder, so their order is open; the entries after them have
    // fixed places. The match ignores case and underscores, as IMMERSIVE_THIRD_PERSON_Main shows.
    EXPECT_EQ((std::set<std::string>{tpp[0], tpp[1]}),
              (std::set<std::string>{"itp:IMMERSIVE_THIRD_PERSON_Main.archive", "jb:jb_tpp_mod_v2.archive"}));
    EXPECT_EQ(tpp[2], "itp:ImmersiveThirdPerson");
    EXPECT_EQ(tpp[3], "jb:jb_third_person_mod");
    EXPECT_EQ(tpp[4], "itp:ImmersiveThirdPerson.dll");  // found below the plug-ins and loaded: once
    EXPECT_EQ(field["hash"], std::string(64, 'f'));
}

TEST_F(GameFolderTree, AGameWithoutModsGivesEmptyFields) {
    Folder("bin/x64");
    EXPECT_EQ(BuildModReport({game_, {}, ""}),
              "MODS|plugins=|scripts=|archives=|tweaks=|redmod=|asi=|cet=0|modules=|tpp=|hash=");
}

TEST_F(GameFolderTree, WithoutAGameFolderNoFolderIsListed) {
    LayOutMods();  // in a folder that the report is not told of
    // The modules field stays empty although a module is given, but the camera scan still finds
    // that module, since it reads the list by itself.
    EXPECT_EQ(BuildModReport({"", {game_ + "\\bin\\x64\\ImmersiveThirdPerson.dll"}, "h"}),
              "MODS|plugins=|scripts=|archives=|tweaks=|redmod=|asi=|cet=0|modules=|"
              "tpp=itp:ImmersiveThirdPerson.dll|hash=h");
}

TEST(RunningGameSources, TakeTheGameFolderAsEveryOtherCallerDoes) {
    std::optional<std::string> game = GameFolder();
    ASSERT_TRUE(game);
    EXPECT_EQ(RunningGameSources().gameFolder, *game);
}

TEST_F(GameFolderTree, TheAsiListsJoinWithoutAStrayComma) {
    File("bin/x64/plugins/only.asi");
    // Index 5 is asi, after plugins, scripts, archives, tweaks and redmod. bin/x64 holds no .asi
    // of its own here, so joining the two lists carelessly would give ",only.asi".
    EXPECT_EQ(Fields(BuildModReport({game_, {}, ""}))[5], (std::pair<std::string, std::string>{"asi", "only.asi"}));
}

TEST_F(GameFolderTree, ListsFoldersOnlyOrOneExtensionAndStopsAt150) {
    Folder("m/folder");
    File("m/file.asi");
    // Near misses for the filter: here ".asi" is not the last extension, and the next name has no
    // dot at all.
    File("m/file.asi.txt");
    File("m/asi");
    EXPECT_EQ(ListModNames(game_ + "\\m", true, std::nullopt), "folder");
    EXPECT_EQ(ListModNames(game_ + "\\m", false, ".asi"), "file.asi");
    EXPECT_EQ(NameSet(ListModNames(game_ + "\\m", false, std::nullopt)),
              (std::set<std::string>{"folder", "file.asi", "file.asi.txt", "asi"}));
    EXPECT_EQ(ListModNames(game_ + "\\missing", false, std::nullopt), "");
    // One more than the limit, so an error of one in the count would show.
    for (int i = 0; i < 151; ++i) File("n/" + std::to_string(i));
    EXPECT_EQ(Split(ListModNames(game_ + "\\n", false, std::nullopt), ',').size(), 150u);
}

TEST_F(GameFolderTree, TheScanDoesNotFollowLinksBelowThePlugins) {
    File("red4ext/plugins/Some/ImmersiveThirdPerson.dll");
    // The link leads back to the folder that contains it, so a scan that followed it would go
    // round through Some/loop again and again.
    fs::create_directory_symlink(root_ / "red4ext" / "plugins", root_ / "red4ext" / "plugins" / "Some" / "loop");
    EXPECT_EQ(ThirdPersonModScan(game_, {}), "itp:ImmersiveThirdPerson.dll");
}

TEST(ModNamesTest, ReplacesTheReportsSeparatorsAndKeepsOtherText) {
    EXPECT_EQ(ReportName("a,b=c|d~e"), "a_b_c_d_e");
    // Replacing single bytes cannot damage such names: in UTF-8 the bytes of a multi-byte
    // character are never ASCII separators.
    EXPECT_EQ(ReportName("мод.archive"), "мод.archive");
}

}  // namespace
}  // namespace Vantorel
