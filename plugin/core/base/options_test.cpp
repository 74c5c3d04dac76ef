/*
 * Checks how option files become a typed record and a text map, using real files in the fixture's
 * temporary machine. A table of small file texts covers the parsing: each is written as
 * vantorel.ini, loaded, and its check looks at the record, the map or both. The other tests cover
 * the order of the files, the summary text, the size limit, readers on another thread and the
 * reloading by Watch. The first Watch on a store always reloads, so the watch tests make that call
 * before they look for the effect of a change.
 */
#include "plugin/core/base/options.h"

#include "platform/win/files.h"
#include "platform/win/known_folders.h"
#include "platform/win/paths.h"
#include "plugin/core/base/options_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace Vantorel {
namespace {

namespace fs = std::filesystem;
using Testing::OptionsFiles;

// One file text and what must hold after loading it. The check gets the store as well as the
// record, because the two can differ: the record is clamped and falls back to defaults, while Get
// answers from the text map.
struct LineCase {
    // Becomes part of the test's name, so it must be unique among the cases and made of letters,
    // digits and underscores, as googletest requires.
    const char* name;
    std::string text;
    std::function<void(const OptionsRecord&, OptionStore&)> check;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const double kNaN = std::nan("");

// The lambdas capture nothing, so the cases can be copied freely and outlive this call. The last
// case ends without a newline on purpose: its final line must still be read and win.
std::vector<LineCase> LineCases() {
    return {
        {"SpacesAroundTheEqualsSign", "sync_lead = 1.5\n",
         [](const OptionsRecord& r, OptionStore&) { EXPECT_FLOAT_EQ(r.sync_lead, 1.5f); }},
        {"CommentAfterASemicolon", "sync_lead=1.5 ; faster\n",
         [](const OptionsRecord& r, OptionStore& s) {
             EXPECT_FLOAT_EQ(r.sync_lead, 1.5f);
             EXPECT_EQ(s.Get("sync_lead", -1), 1.5);
         }},
        {"WholeLineComment", "# sync_lead=1.5\n",
         [](const OptionsRecord& r, OptionStore& s) {
             // A line that starts with # sets neither side: the field keeps its default and the
             // map has no such key, so Get returns the caller's -1.
             EXPECT_FLOAT_EQ(r.sync_lead, 0.6f);
             EXPECT_EQ(s.Get("sync_lead", -1), -1);
         }},
        {"InnerBlanksJoinTheWords", "sync lead=1 . 5\r\n\tveh_pull\t=\t20\r\n",
         [](const OptionsRecord& r, OptionStore& s) {
             // Blanks are removed even inside a key or a value. "sync lead" turns into the unknown
             // key "synclead", which lands in the map but in no field, and "1 . 5" reads as 1.5.
             // The second line shows the same for tabs and the carriage return.
             EXPECT_FLOAT_EQ(r.sync_lead, 0.6f);
             EXPECT_EQ(s.Get("synclead", -1), 1.5);
             EXPECT_FLOAT_EQ(r.veh_pull, 20);
         }},
        {"BoolTextTrueIsFalse", "copydrive=true\n",
         [](const OptionsRecord& r, OptionStore&) { EXPECT_FALSE(r.copydrive); }},
        {"BoolTwoIsTrue", "copydrive=2\ncopydrive_ai=0\n",
         [](const OptionsRecord& r, OptionStore&) {
             EXPECT_TRUE(r.copydrive);
             EXPECT_FALSE(r.copydrive_ai);
         }},
        {"BoolHalfInfAndNaNAreTrue", "copydrive=0.5\nrefcheck=inf\nlook_test=nan\ncopydrive_ai=\n",
         [](const OptionsRecord& r, OptionStore&) {
             // The number is compared with zero and not first cut to an integer, which would turn
             // 0.5 into 0. Infinity and NaN are unequal to zero too, so unlike numeric fields,
             // bools do not fall back to their default for them.
             EXPECT_TRUE(r.copydrive);
             EXPECT_TRUE(r.refcheck);
             EXPECT_TRUE(r.look_test);
             EXPECT_FALSE(r.copydrive_ai) << "an empty value reads as 0";
         }},
        {"WordKeysCompareTheText", "locomotion=V2\nvehicles=v2\nvehicledrive=body\n",
         [](const OptionsRecord& r, OptionStore&) {
             EXPECT_FALSE(r.locomotion_v2);
             EXPECT_TRUE(r.vehicles_v2);
             EXPECT_TRUE(r.vehicledrive_body);
             EXPECT_FALSE(r.vehicledrive_force);
         }},
        {"VehicleDriveForce", "vehicledrive=force\nlocomotion=v2\n",
         [](const OptionsRecord& r, OptionStore&) {
             EXPECT_TRUE(r.vehicledrive_force);
             EXPECT_FALSE(r.vehicledrive_body);
             EXPECT_TRUE(r.locomotion_v2);
         }},
        {"KeysAreCaseSensitive", "SYNC_LEAD=1.5\n",
         [](const OptionsRecord& r, OptionStore& s) {
             EXPECT_FLOAT_EQ(r.sync_lead, 0.6f);
             EXPECT_EQ(s.Get("SYNC_LEAD", -1), 1.5);
             EXPECT_EQ(s.Get("sync_lead", -1), -1);
         }},
        {"AByteOrderMarkJoinsTheFirstKey", "\xEF\xBB\xBFsync_lead=1.5\nveh_pull=20\n",
         [](const OptionsRecord& r, OptionStore& s) {
             // The mark is not stripped: its three bytes become part of the first key, so the
             // field stays at its default and the map holds the longer key. The second line is
             // unaffected.
             EXPECT_FLOAT_EQ(r.sync_lead, 0.6f);
             EXPECT_EQ(s.Get("\xEF\xBB\xBFsync_lead", -1), 1.5);
             EXPECT_FLOAT_EQ(r.veh_pull, 20);
         }},
        {"DelayMaxIsRaisedToMin", "sync_delay_min=0.9\nsync_delay_max=0.3\n",
         [](const OptionsRecord& r, OptionStore&) {
             // Both values are within their own ranges, so only the rule between the two fields
             // can change them: the maximum moves up from 0.3 to 0.9, and the minimum is not
             // lowered.
             EXPECT_DOUBLE_EQ(r.sync_delay_min, 0.9);
             EXPECT_DOUBLE_EQ(r.sync_delay_max, 0.9);
         }},
        {"Clamps", "sync_lead=100\ncopydrive_zoff=-50\nveh_wheels=7.9\ncopydrive_jog=1\n",
         [](const OptionsRecord& r, OptionStore&) {
             EXPECT_FLOAT_EQ(r.sync_lead, 2);
             EXPECT_FLOAT_EQ(r.copydrive_zoff, -10);
             EXPECT_EQ(r.veh_wheels, 3);
             EXPECT_EQ(r.copydrive_jog, 2);
         }},
        {"IntegersTruncateTowardZero", "copydrive_style=2.7\ncopydrive_action=-2.7\nveh_wheels=1.9\n",
         [](const OptionsRecord& r, OptionStore&) {
             EXPECT_EQ(r.copydrive_style, 2);
             EXPECT_EQ(r.copydrive_action, -2);
             EXPECT_EQ(r.veh_wheels, 1);
         }},
        {"HexAndPrefixes", "sync_lead=0x1p0\ncopydrive_jog=0x4\nveh_pull=12abc\nveh_hard=abc\n",
         [](const OptionsRecord& r, OptionStore& s) {
             // Numbers may be hexadecimal, and reading stops at the first character that does not
             // fit: 0x1p0 is 1, and "12abc" gives 12. With no digits at all the result is 0, which
             // the range of veh_hard lifts to 1 while Get still reports 0.
             EXPECT_FLOAT_EQ(r.sync_lead, 1);
             EXPECT_EQ(r.copydrive_jog, 4);
             EXPECT_FLOAT_EQ(r.veh_pull, 12);
             EXPECT_FLOAT_EQ(r.veh_hard, 1) << "letters read as 0, clamped to the range";
             EXPECT_EQ(s.Get("veh_hard", -1), 0);
         }},
        // Sound form: NaN and infinities take the default instead of passing a clamp.
        {"NonFiniteNumbersTakeTheDefault",
         "sync_lead=nan\nsync_slide=inf\nsync_delay_min=-inf\nveh_wheels=nan\ncopydrive_style=inf\n",
         [](const OptionsRecord& r, OptionStore& s) {
             // An infinity does not count as a very large number: sync_slide goes to its default 4
             // and not to its upper bound 12, and sync_delay_min to 0.1 and not to 0.03. Get
             // treats such values as absent and returns the caller's 7.
             EXPECT_FLOAT_EQ(r.sync_lead, 0.6f);
             EXPECT_FLOAT_EQ(r.sync_slide, 4);
             EXPECT_DOUBLE_EQ(r.sync_delay_min, 0.1);
             EXPECT_EQ(r.veh_wheels, 3);
             EXPECT_EQ(r.copydrive_style, -1);
             EXPECT_EQ(s.Get("sync_lead", 7), 7);
             EXPECT_EQ(s.Get("sync_slide", 7), 7);
         }},
        {"IntegersOutsideTheirRangeTakeTheDefault", "copydrive_style=3e10\ncopydrive_action=-2147483649\n",
         [](const OptionsRecord& r, OptionStore&) {
             // 3e10 is above the largest int32_t, and -2147483649 is one below the smallest.
             // Neither is pulled to the nearest limit; the field takes its default of -1.
             EXPECT_EQ(r.copydrive_style, -1);
             EXPECT_EQ(r.copydrive_action, -1);
         }},
        {"MalformedLinesAreSkipped", "=5\nnovalue\n\n   \nkey=a=b\nempty=\n",
         [](const OptionsRecord&, OptionStore& s) {
             // A line needs an equals sign with a key before it to count, and the split is at the
             // first one, so "key=a=b" has the value "a=b". An empty value differs by reader: Get
             // returns the fallback, whereas a bool field reads it as 0.
             EXPECT_EQ(s.Get("", -1), -1);
             EXPECT_EQ(s.Get("novalue", -1), -1);
             EXPECT_EQ(s.Get("key", -1), 0) << "value a=b reads as 0";
             EXPECT_EQ(s.Get("empty", -1), -1) << "an empty value gives the caller's default";
         }},
        {"TheLastLineWins", "sync_lead=1\nsync_lead=1.5",
         [](const OptionsRecord& r, OptionStore&) { EXPECT_FLOAT_EQ(r.sync_lead, 1.5f); }},
    };
}

// Joins the file fixture with the case table. Googletest builds a new fixture object per case, so
// no files or options pass from one case to the next.
class OptionLines : public OptionsFiles, public testing::WithParamInterface<LineCase> {};

TEST_P(OptionLines, SetTheRecordAndTheMap) {
    WriteIni(GetParam().text);
    Load();
    GetParam().check(Record(), store);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionLines, testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsFiles, BeforeAnyLoadEveryFieldHasItsDefault) {
    EXPECT_EQ(Record(), OptionDefaults());
    EXPECT_EQ(store.Get("sync_lead", 42), 42);
    EXPECT_EQ(store.Summary(), "");
    EXPECT_FLOAT_EQ(OptionDefaults().veh_top_speed, 55);
    EXPECT_TRUE(OptionDefaults().copydrive_ai);
}

// The three files overlap on purpose. sync_lead goes from 1 to 1.5 through the local file,
// veh_pull from 20 to 30 through the APPDATA file, and my_knob, set just once and unknown to the
// record, must survive the later files in the map.
TEST_F(OptionsFiles, LaterFilesWinInTheRecordAndTheMap) {
    WriteIni("sync_lead=1\nveh_pull=20\nmy_knob=1\n");
    WriteLocalIni("sync_lead=1.5\n");
    WriteAppDataIni("veh_pull=30\n");
    Load();
    EXPECT_FLOAT_EQ(Record().sync_lead, 1.5f);
    EXPECT_FLOAT_EQ(Record().veh_pull, 30);
    EXPECT_EQ(store.Get("sync_lead", 0), 1.5);
    EXPECT_EQ(store.Get("my_knob", 0), 1);
}

// A load starts again from the defaults and an empty map, not from the previous result. Otherwise
// deleting a line from a file would have no effect until the process restarts.
TEST_F(OptionsFiles, AKeyRemovedFromTheFilesReturnsToItsDefault) {
    WriteIni("sync_lead=1.5\nmy_knob=3\n");
    Load();
    ASSERT_FLOAT_EQ(Record().sync_lead, 1.5f);
    WriteIni("\n");
    Load();
    EXPECT_FLOAT_EQ(Record().sync_lead, 0.6f);
    EXPECT_EQ(store.Get("my_knob", -1), -1);
}

TEST_F(OptionsFiles, TheSummaryNamesEachFileThenTheSwitches) {
    WriteIni("locomotion=v2\nveh_wheels=2\nrefcheck=1\n");
    Load();
    std::string appDataIni = Win::ToWindowsPath(appData) + "\\Vantorel Vovezazid ER\\vantorel.local.ini";
    std::string shellIni = "C:\\users\\" + Win::GetUserName() + "\\AppData\\Roaming\\Vantorel Vovezazid ER\\vantorel.local.ini";
    // Error 2 is Windows' "file not found" and error 3 "path not found". The fixture creates the
    // plug-in and APPDATA folders but not the one in the user's profile, hence the 3 at the end.
    // Changing the order or wording of the summary means changing this text.
    EXPECT_EQ(store.Summary(),
              PluginFolder() + "vantorel.ini: 3 keys; " + PluginFolder() + "vantorel.local.ini: not read, error 2; " +
                  appDataIni + ": not read, error 2; " + shellIni + ": not read, error 3" +
                  " | locomotion=v2 anim_layer=0 doors_sync=0 copy_traversal=0 gait_intent=0 run_turn=0"
                  " run_start_fast=0 refcheck=1 veh_wheels=2 veh_wheels_steer=1 veh_grid_read=1 world_destruction=1");
}

TEST_F(OptionsFiles, WithoutAppDataTheShellFolderIsRead) {
    SetAppData(std::nullopt);
    Write(ShellLocalIni(), "sync_lead=1.25\n");
    Load();
    EXPECT_FLOAT_EQ(Record().sync_lead, 1.25f);
    EXPECT_NE(store.Summary().find("vantorel.local.ini: not read, error 2; APPDATA is not set; C:\\users\\"),
              std::string::npos)
        << store.Summary();
    EXPECT_NE(store.Summary().find("Roaming\\Vantorel Vovezazid ER\\vantorel.local.ini: 1 keys |"), std::string::npos);
}

// The profile folder is a fallback. The first half shows that it is left alone once the APPDATA
// file was opened, the second that it is not tried again when APPDATA names the same folder.
TEST_F(OptionsFiles, TheShellFolderIsSkippedWhenAppDataWasReadOrIsTheSameFolder) {
    Write(ShellLocalIni(), "sync_lead=1.25\n");
    WriteAppDataIni("veh_pull=30\n");
    Load();
    EXPECT_FLOAT_EQ(Record().sync_lead, 0.6f) << "APPDATA's file was opened";

    std::string shell = *Win::SHGetKnownFolderPath(Win::KnownFolder::RoamingAppData);
    // Capitals make the two paths differ as text while naming the same Windows folder, so the
    // comparison has to ignore case.
    for (char& c : shell) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetAppData(shell);
    fs::remove(ShellLocalIni());
    Load();
    size_t tried = 0;
    const std::string summary = store.Summary();
    // No option file exists at this point, so each attempt leaves one "not read": two in the
    // plug-in folder and one for APPDATA. A second try of the same folder would make it four.
    for (size_t at = summary.find(": not read"); at != std::string::npos; at = summary.find(": not read", at + 1)) {
        ++tried;
    }
    EXPECT_EQ(tried, 3u) << "the same folder is not tried twice: " << summary;
}

TEST_F(OptionsFiles, AnUnusableAppDataIsTreatedAsNotSet) {
    SetAppData("C:\\" + std::string(300, 'x'));  // longer than the call's buffer
    Load();
    EXPECT_NE(store.Summary().find("; APPDATA is not set"), std::string::npos);
}

// The filler lines are comments and add no keys. near_end is written at byte 1048508 and ends
// before the mebibyte (1048576); too_late starts at 1056819, more than 8 KiB past it. The gap
// leaves the exact cut-off open, so the test does not depend on the size of the reads.
TEST_F(OptionsFiles, OnlyAboutOneMebibyteOfAFileIsRead) {
    std::string text = "first=1\n";
    std::string filler = "#" + std::string(98, '-') + "\n";  // 100 bytes
    while (text.size() < 1024 * 1024 - 100) text += filler;
    text += "near_end=1\n";
    while (text.size() < 1024 * 1024 + 8192) text += filler;
    text += "too_late=1\n";
    WriteIni(text);
    Load();
    EXPECT_EQ(store.Get("first", 0), 1);
    EXPECT_EQ(store.Get("near_end", 0), 1);
    EXPECT_EQ(store.Get("too_late", 0), 0);
}

TEST_F(OptionsFiles, PublishedRecordsStayWholeForReadersOnOtherThreads) {
    WriteIni("sync_lead=1\nveh_pull=10\n");
    Load();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            // The reference is taken once per round, since two calls to Record could rightly
            // return two different records. Both fields must then come from the same load: 1 with
            // 10, or 2 with 20. Old records have to stay alive, as this thread may still be
            // reading one after the next is published.
            const OptionsRecord& r = Record();
            float lead = r.sync_lead;
            float pull = r.veh_pull;
            if (!((lead == 1 && pull == 10) || (lead == 2 && pull == 20))) ++torn;
        }
    });
    for (int i = 0; i < 50; ++i) {
        WriteIni(i % 2 ? "sync_lead=1\nveh_pull=10\n" : "sync_lead=2\nveh_pull=20\n");
        Load();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(OptionsFiles, PluginDirectoryIsTheModulesFolderWithItsSeparator) {
    std::string folder = PluginDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // The module here is the test program itself, so its path from /proc, turned into Windows
    // form, gives the expected folder.
    fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(folder, Win::ToWindowsPath(program.parent_path()) + "\\");
}

// --- the watch ---

TEST_F(OptionsFiles, TheFirstWatchReloadsThenOnlyChangesDo) {
    WriteIni("sync_lead=1\n");
    Load();
    // The options were already loaded, yet the first call reloads regardless; from then on
    // unchanged files give false.
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_FALSE(store.Watch(PluginFolder()));
    EXPECT_FALSE(store.Watch(PluginFolder()));
}

TEST_F(OptionsFiles, EachKindOfChangeReloadsExactlyOnce) {
    WriteIni("sync_lead=1\n");
    WriteAppDataIni("veh_pull=30\n");
    Load();
    // Uses up the reload of the first call, so that each true below comes from a change to a file.
    store.Watch(PluginFolder());
    ASSERT_FALSE(store.Watch(PluginFolder()));

    WriteIni("sync_lead=1.5\n");
    // Moves the write time by five seconds, so the stamp differs even where two quick writes would
    // get the same time.
    Touch(plugin / "vantorel.ini");
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_FLOAT_EQ(Record().sync_lead, 1.5f);
    EXPECT_FALSE(store.Watch(PluginFolder()));

    // Files that were missing at the last load are watched as well, so their appearance counts as
    // a change.
    WriteLocalIni("sync_lead=1.75\n");  // a file that was missing
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_FLOAT_EQ(Record().sync_lead, 1.75f);
    EXPECT_FALSE(store.Watch(PluginFolder()));

    fs::remove(appData / "Vantorel Vovezazid ER" / "vantorel.local.ini");  // a loaded file
    EXPECT_TRUE(store.Watch(PluginFolder()));
    // With the APPDATA file gone, veh_pull returns to its default of 16; the removal itself is
    // then settled and causes no second reload.
    EXPECT_FLOAT_EQ(Record().veh_pull, 16);
    EXPECT_FALSE(store.Watch(PluginFolder()));
}

TEST_F(OptionsFiles, WithConfigWatchOffEveryCallReloads) {
    WriteIni("config_watch=0\n");
    Load();
    // config_watch is no field of the record but is read from the text map. This first call would
    // reload in any case, so its result is not checked.
    store.Watch(PluginFolder());
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_TRUE(store.Watch(PluginFolder()));
}

TEST_F(OptionsFiles, AFileThatCannotBeOpenedReloadsAtEveryCallWhileSo) {
    WriteIni("sync_lead=1\n");
    WriteLocalIni("veh_pull=30\n");
    Load();
    store.Watch(PluginFolder());
    // A share mode of 0 refuses every other open while the handle lives, which gives the loader
    // error 32, a sharing violation.
    Win::HANDLE lock = Win::CreateFile(PluginFolder() + "vantorel.local.ini", Win::GENERIC_READ, 0, Win::OPEN_EXISTING);
    ASSERT_NE(lock, Win::INVALID_HANDLE_VALUE);
    EXPECT_FALSE(store.Watch(PluginFolder())) << "a lock alone changes no stamp";
    Touch(plugin / "vantorel.local.ini");
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_NE(store.Summary().find("vantorel.local.ini: not read, error 32"), std::string::npos) << store.Summary();
    EXPECT_FLOAT_EQ(Record().veh_pull, 16);
    // Nothing has changed since the last call, but the file could not be read then, so it is not
    // taken as up to date and each call tries again.
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_TRUE(store.Watch(PluginFolder()));
    Win::CloseHandle(lock);
    // Releasing the lock changes no stamp either. The value 30 arrives only because the failed
    // read is still being retried; once it succeeds, the next call returns false.
    EXPECT_TRUE(store.Watch(PluginFolder()));
    EXPECT_FLOAT_EQ(Record().veh_pull, 30);
    EXPECT_FALSE(store.Watch(PluginFolder()));
}

TEST_F(OptionsFiles, AnEmptyFolderLoadsNothingAndKeepsWhatWasThere) {
    WriteIni("sync_lead=1.5\n");
    Load();
    std::string summary = store.Summary();
    // An empty folder is what PluginDirectory returns on failure. Neither the record nor the
    // summary may be reset by it.
    store.LoadFromFolder("");
    EXPECT_FLOAT_EQ(Record().sync_lead, 1.5f);
    EXPECT_EQ(store.Summary(), summary);
}

}  // namespace
}  // namespace Vantorel
