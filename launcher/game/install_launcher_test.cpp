/*
 * Runs whole installs inside a sandbox and checks what they leave behind: files, shortcuts,
 * registry values, settings, log and progress reports. InstallTest supplies a made-up program and
 * bundle, and its install() collects the reports in order. Refused file operations come from a
 * file change hook, and waiting is played on a driven clock, with a second thread moving the time
 * while the install sleeps. The hook, the clock and the environment variable outlive a single
 * call, so a test that sets one has to restore it before later tests run.
 */
#include "launcher/game/install_launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/app/registry.h"
#include "launcher/app/settings.h"
#include "launcher/game/build_settings.h"
#include "launcher/game/install_fixture.h"
#include "launcher/game/installer_log.h"
#include "launcher/game/setup_lock.h"
#include "launcher/game/staged_install.h"
#include "launcher/testing/driven_clock.h"
#include "platform/win/clock.h"
#include "platform/win/file_faults.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using testing_support::InstallFixture;
using testing_support::Sandbox;
using testing_support::unpacked;
using testing_support::ZipEntries;

// The plug-in is large enough to be written in two blocks, which the progress test counts, while
// the two texts take one block each. The last entry is an empty folder, which has to appear in the
// unpacked bundle as well.
const ZipEntries kBundle{
    {"cyber/bundle-files.json", R"(["red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll"])"},
    {"cyber/red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll", std::string(300 * 1024, 'p')},
    {"cyber/r6/scripts/VantorelMP/Core.reds", "module Vantorel.Core"},
    {"cyber/archive/pc/mod/", ""},
};

// The key lies under HKCU because these installs run without administrator rights.
const std::string kRegistrationKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantorelVovezazidER";

struct Report {
    double fraction;
    std::string text;
};

class InstallTest : public testing::Test {
protected:
    InstallOutcome install(const util::Json& options) { return install(program_, options); }
    InstallOutcome install(const std::string& program, const util::Json& options) {
        return install_launcher(fixture_.sources(program, kBundle), options,
                                [&](double fraction, std::string_view text) {
                                    // The text is copied because the view need not stay valid
                                    // after the callback returns.
                                    reports_.push_back({fraction, std::string(text)});
                                });
    }
    // The sandbox keeps its registry in a JSON file, read anew on each call, so values taken
    // before an install do not show what it changed.
    util::Json registry() const {
        return util::Json::parse(Sandbox::read(fixture_.sandbox.at("registry.json")));
    }
    util::Json shortcut(const std::string& where) const {
        return util::Json::parse(Sandbox::read(fixture_.sandbox.at(where + "/Vantorel Vovezazid ER.lnk")));
    }

    // Members are initialised in the order of declaration, and program_ calls fixture_, so
    // fixture_ has to stay first.
    InstallFixture fixture_;
    std::string program_ = fixture_.program("VantorelVovezazidER-Setup-1.0.74.exe", std::string(2500 * 1024, 'x'));
    std::vector<Report> reports_;
};

TEST_F(InstallTest, InstallsProgramBundleShortcutsRegistrationAndSettings) {
    InstallOutcome outcome = install({{"dir", ""}, {"desktop", true}, {"autostart", true}, {"lang", "en"}});
    // The message is evaluated only when the assertion fails, so std::get does not throw after a
    // successful install.
    ASSERT_TRUE(std::holds_alternative<Installed>(outcome)) << std::get<InstallError>(outcome).message;
    const Installed& done = std::get<Installed>(outcome);
    std::string exe = fixture_.folder_text() + "\\Vantorel Vovezazid ER.exe";
    EXPECT_EQ(installed_json(done).dump(),
              util::Json({{"ok", true}, {"dir", fixture_.folder_text()}, {"exe", exe}}).dump());
    EXPECT_EQ(fixture_.installed_program(), std::string(2500 * 1024, 'x'));
    EXPECT_EQ(fixture_.installed_bundle(), unpacked(kBundle));

    util::Json values = registry()[kRegistrationKey];
    std::string quoted = "\"" + exe + "\"";
    std::uint64_t total = 2500 * 1024;
    // The entries hold 51, 307200, 20 and 0 bytes, which makes 2867271 with the program's 2560000.
    // Rounded to the nearest KiB, (2867271 + 512) / 1024 gives an EstimatedSize of 2800.
    for (const auto& [name, bytes] : kBundle) total += bytes.size();
    util::Json expected = {
        {"DisplayName", "Vantorel Vovezazid ER"},
        {"DisplayVersion", "1.0.74"},
        {"Publisher", "Vantorel"},
        {"InstallLocation", fixture_.folder_text()},
        {"DisplayIcon", quoted + ",0"},
        {"UninstallString", quoted + " --uninstall"},
        {"QuietUninstallString", quoted + " --uninstall --silent"},
        {"URLInfoAbout", build_settings::kProductUrl},
        {"EstimatedSize", (total + 512) / 1024},
        {"NoModify", 1},
        {"NoRepair", 1},
    };
    // The whole key is compared, so a value that is added, renamed or dropped in the registration
    // fails here too.
    EXPECT_EQ(values, expected);
    EXPECT_EQ(registry()["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"][reg::kAutostartValueName],
              quoted + " --app --hidden");

    util::Json link = {{"target", exe},
                       {"arguments", "--app"},
                       {"workingFolder", fixture_.folder_text()},
                       {"iconLocation", exe},
                       {"iconIndex", 0},
                       {"description", "Vantorel Vovezazid ER"},
                       {"appUserModelId", build_settings::kAppUserModelId}};
    EXPECT_EQ(shortcut("appdata/Microsoft/Windows/Start Menu/Programs"), link);
    EXPECT_EQ(shortcut("desktop"), link);
    // The text also fixes the order of the keys: note_choices sets autostart before lang.
    EXPECT_EQ(config::load_settings().dump(), R"({"autostart":true,"lang":"en"})");
}

TEST_F(InstallTest, SecondInstallWithoutDesktopOrAutostartTakesThemAway) {
    ASSERT_TRUE(std::holds_alternative<Installed>(install({{"desktop", true}, {"autostart", true}})));
    // Windows keeps a user's choice about a startup program under this key. It is written by hand
    // here to show that clearing autostart removes it along with the Run value.
    reg::set_string("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run",
                    reg::kAutostartValueName, "approved");
    ASSERT_TRUE(std::holds_alternative<Installed>(install({{"desktop", false}, {"autostart", false}})));
    EXPECT_FALSE(fs::exists(fixture_.sandbox.at("desktop/Vantorel Vovezazid ER.lnk")));
    EXPECT_TRUE(fs::exists(fixture_.sandbox.at("appdata/Microsoft/Windows/Start Menu/Programs/Vantorel Vovezazid ER.lnk")));
    EXPECT_FALSE(registry()["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"].contains(reg::kAutostartValueName));
    EXPECT_FALSE(registry()["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"].contains(
        reg::kAutostartValueName));
}

TEST_F(InstallTest, SettingsKeepEveryOtherKey) {
    ASSERT_TRUE(config::save_settings(
        util::Json::parse(R"({"lang":"ru","closeOnLaunch":true,"auth":{"token":"secret"},"autostart":true})")));
    // The new values take the places of the old ones, so the order of the keys in the expected
    // text is that of the saved settings.
    ASSERT_TRUE(std::holds_alternative<Installed>(install({{"lang", "en"}, {"autostart", false}})));
    EXPECT_EQ(config::load_settings().dump(),
              R"({"lang":"en","closeOnLaunch":true,"auth":{"token":"secret"},"autostart":false})");

    ASSERT_TRUE(std::holds_alternative<Installed>(install({{"lang", ""}, {"autostart", true}})));
    EXPECT_EQ(config::load_settings()["lang"], "en");  // an empty language changes nothing
}

TEST_F(InstallTest, InstallFromTheInstalledProgramSkipsTheCopyButUnpacksAgain) {
    ASSERT_TRUE(std::holds_alternative<Installed>(install(util::Json::object())));
    // Only the letter case differs from the installed path, so install_launcher has to recognise
    // the program as its own target and skip the copy.
    std::string exe = fixture_.folder_text() + "\\VANTOREL VOVEZAZID ER.EXE";  // the same file
    // One file is altered and one is added. Both must be gone afterwards, which holds only if the
    // bundle folder is replaced as a whole and not unpacked over the old one.
    Sandbox::write(fixture_.folder("resources/mod/cyber/r6/scripts/VantorelMP/Core.reds"), "changed");
    Sandbox::write(fixture_.folder("resources/mod/cyber/stray.txt"), "stray");
    // The first install did copy the program and reported its name, so its reports must not reach
    // the check below.
    reports_.clear();

    ASSERT_TRUE(std::holds_alternative<Installed>(install(exe, util::Json::object())));
    EXPECT_EQ(fixture_.installed_program(), std::string(2500 * 1024, 'x'));
    EXPECT_EQ(fixture_.installed_bundle(), unpacked(kBundle));
    for (const Report& report : reports_) EXPECT_NE(report.text, "Vantorel Vovezazid ER.exe");
}

TEST_F(InstallTest, PreviousGenerationIsRemoved) {
    // The names cover a single file, a file in a subfolder and two folders with content. keep.txt
    // is not on the list of old files and shows that the rest of the folder is left alone.
    for (const char* name : {"ffmpeg.dll", "resources/app.asar", "locales/en-US.pak",
                             "resources/app.asar.unpacked/node_modules/x.node", "keep.txt"}) {
        Sandbox::write(fixture_.folder(name), "old");
    }
    ASSERT_TRUE(std::holds_alternative<Installed>(install(util::Json::object())));
    EXPECT_FALSE(fs::exists(fixture_.folder("ffmpeg.dll")));
    EXPECT_FALSE(fs::exists(fixture_.folder("resources/app.asar")));
    EXPECT_FALSE(fs::exists(fixture_.folder("locales")));
    EXPECT_FALSE(fs::exists(fixture_.folder("resources/app.asar.unpacked")));
    EXPECT_TRUE(fs::exists(fixture_.folder("keep.txt")));
}

TEST_F(InstallTest, EntriesThatWouldLeaveTheBundleFolderAreSkipped) {
    // One good entry stands among paths that climb out with "..", start at a root, name a drive or
    // use backslashes. The bad ones are to be skipped one by one, without failing the install.
    const ZipEntries hostile{
        {"cyber/ok.txt", "ok"},       {"../evil.txt", "evil"},         {"/absolute.txt", "evil"},
        {"cyber/../../up.txt", "evil"}, {"C:/drive.txt", "evil"},      {"cyber\\..\\..\\back.txt", "evil"},
    };
    // A null progress callback is passed here, so this install also shows that a caller may do
    // without reports.
    InstallOutcome outcome = install_launcher(fixture_.sources(program_, hostile), util::Json::object(), nullptr);
    ASSERT_TRUE(std::holds_alternative<Installed>(outcome));
    EXPECT_EQ(fixture_.installed_bundle(), unpacked({{"cyber/ok.txt", "ok"}}));
    // From a bundle folder inside resources, "../evil.txt" would land in resources and a further
    // step up in the install folder, so both levels are checked.
    for (const char* outside : {"evil.txt", "up.txt", "back.txt", "resources/evil.txt", "resources/up.txt"}) {
        EXPECT_FALSE(fs::exists(fixture_.folder(outside))) << outside;
    }
    EXPECT_NE(Sandbox::read(fixture_.sandbox.at("tmp/vantorel-installer.log")).find("skipped bundle entry ../evil.txt"),
              std::string::npos);
}

TEST_F(InstallTest, ProgressNamesTheFileAtWorkAtMostEvery60Ms) {
    // From here time moves only when the test advances it, so the number of reports does not
    // depend on the speed of the machine.
    Win::DriveSteadyClock();
    ASSERT_TRUE(std::holds_alternative<Installed>(install(util::Json::object())));
    // The clock stood still: the first block only, then the end.
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].text, "Vantorel Vovezazid ER.exe");
    EXPECT_EQ(reports_[1].fraction, 1.0);
    EXPECT_EQ(reports_[1].text, "");

    reports_.clear();
    // Each write moves the clock by 61 ms, just over the limit of 60 ms, so every block may
    // report. Returning ERROR_SUCCESS lets the write itself go ahead.
    Win::SetFileChangeHook([](Win::FileChange change, std::string_view) {
        if (change == Win::FileChange::WriteFile) Win::AdvanceSteadyClock(61'000'000);
        return Win::ERROR_SUCCESS;
    });
    InstallOutcome outcome = install(util::Json::object());
    // The hook and the clock are restored before the assertion, which would leave the test early
    // on a failure.
    Win::SetFileChangeHook(nullptr);
    Win::ReleaseSteadyClock();
    ASSERT_TRUE(std::holds_alternative<Installed>(outcome));
    // Repeated reports for one file are folded into one name, which leaves the order of the files.
    // The empty folder entry has no report, and the closing report has an empty text.
    std::vector<std::string> texts;
    for (const Report& report : reports_) {
        if (texts.empty() || texts.back() != report.text) texts.push_back(report.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Vantorel Vovezazid ER.exe",
                                               "resources\\mod\\cyber\\bundle-files.json",
                                               "resources\\mod\\cyber\\red4ext\\plugins\\VantorelMP\\Vantorel.Red4Ext.dll",
                                               "resources\\mod\\cyber\\r6\\scripts\\VantorelMP\\Core.reds", ""}));
    // The fraction may stay the same between two reports but must not fall, even where the
    // program's copy ends and the unpacking begins.
    for (std::size_t i = 1; i < reports_.size(); ++i) EXPECT_GE(reports_[i].fraction, reports_[i - 1].fraction);
    EXPECT_EQ(reports_.size(), 3u + 2u + 1u + 1u + 1u);  // program blocks, plug-in blocks, two files, end
}

TEST_F(InstallTest, FolderThatCannotBeWrittenNeedsAdministratorRights) {
    // The sandbox refuses writes below the folder named by this variable, which here holds the
    // default install folder.
    setenv("VANTOREL_MACHINE_PROTECTED", fixture_.sandbox.machine().Windows(fixture_.sandbox.at("localappdata")).c_str(), 1);
    InstallOutcome outcome = install(util::Json::object());
    unsetenv("VANTOREL_MACHINE_PROTECTED");
    ASSERT_TRUE(std::holds_alternative<InstallError>(outcome));
    EXPECT_EQ(std::get<InstallError>(outcome).message, "Access is denied. (os error 5)");
    EXPECT_TRUE(std::get<InstallError>(outcome).need_admin);
    // The refusal comes from can_write, before anything is staged, so not even the folder may be
    // left.
    EXPECT_FALSE(fs::exists(fixture_.folder()));
}

TEST_F(InstallTest, ProgramHeldByAnEndingCopyIsReplacedOnceItIsFree) {
    ASSERT_TRUE(std::holds_alternative<Installed>(install(util::Json::object())));
    std::string newer = fixture_.program("newer.exe", "newer program");
    Win::DriveSteadyClock();
    // It is atomic because the hook counts on the installing thread while the advancer reads it on
    // its own.
    std::atomic<int> refusals{0};
    Win::SetFileChangeHook([&](Win::FileChange change, std::string_view path) {
        bool replacing = change == Win::FileChange::MoveFile && path.ends_with(".exe.vantorel-new");
        // Thanks to the short circuit, only moves of the staged program are counted. Attempts 1 to
        // 3 are refused and attempt 4 succeeds, which also ends the advancer's loop.
        return replacing && ++refusals <= 3 ? Win::ERROR_SHARING_VIOLATION : Win::ERROR_SUCCESS;
    });
    std::thread advancer([&] {
        while (refusals <= 3) {
            // Time moves in steps of 250 ms, and only while something sleeps on the clock, so the
            // time the install spends working does not use up its waiting time.
            if (Win::ClockSleeperCount() > 0) Win::AdvanceSteadyClock(250'000'000);
            std::this_thread::yield();
        }
    });
    InstallOutcome outcome = install(newer, util::Json::object());
    advancer.join();
    Win::SetFileChangeHook(nullptr);
    Win::ReleaseSteadyClock();
    ASSERT_TRUE(std::holds_alternative<Installed>(outcome));
    EXPECT_EQ(fixture_.installed_program(), "newer program");
}

TEST_F(InstallTest, ProgramHeldForEightSecondsStaysTheOldOne) {
    ASSERT_TRUE(std::holds_alternative<Installed>(install(util::Json::object())));
    std::string newer = fixture_.program("newer.exe", "newer program");
    Win::DriveSteadyClock();
    std::atomic<bool> done{false};
    Win::SetFileChangeHook([](Win::FileChange change, std::string_view path) {
        bool replacing = change == Win::FileChange::MoveFile && path.ends_with(".exe.vantorel-new");
        // Unlike the test before, every attempt is refused, so the install has to give up by
        // itself.
        return replacing ? Win::ERROR_SHARING_VIOLATION : Win::ERROR_SUCCESS;
    });
    std::thread advancer([&] {
        while (!done) {
            if (Win::ClockSleeperCount() > 0) Win::AdvanceSteadyClock(250'000'000);
            std::this_thread::yield();
        }
    });
    InstallOutcome outcome = install(newer, util::Json::object());
    // The number of attempts is not known here, so this flag ends the advancer. It must be set
    // before join, which would otherwise wait forever.
    done = true;
    advancer.join();
    Win::SetFileChangeHook(nullptr);
    Win::ReleaseSteadyClock();
    ASSERT_TRUE(std::holds_alternative<InstallError>(outcome));
    // The old program is still whole, and the staged newer one is removed by put_in_place's
    // clean-up, as the last check shows.
    EXPECT_EQ(fixture_.installed_program(), std::string(2500 * 1024, 'x'));
    EXPECT_EQ(fixture_.installed_bundle(), unpacked(kBundle));
    EXPECT_FALSE(fs::exists(fixture_.folder("Vantorel Vovezazid ER.exe.vantorel-new")));
}

// The lock of another setup, held as that setup holds it.
class OtherSetup {
public:
    OtherSetup() {
        (void)util::create_folder_tree(util::parent_dir(setup_lock_path()));
        // A share mode of 0 makes other attempts to open the file fail for as long as this handle
        // is open. OPEN_ALWAYS creates the file if no setup has run yet.
        file_ = Win::CreateFile(setup_lock_path(), Win::GENERIC_READ, 0, Win::OPEN_ALWAYS);
        EXPECT_NE(file_, Win::INVALID_HANDLE_VALUE);
    }
    ~OtherSetup() { end(); }
    void end() {
        if (file_ != Win::INVALID_HANDLE_VALUE) Win::CloseHandle(file_);
        // Resetting the handle lets end() run twice, since the destructor calls it again after a
        // test has ended the other setup early.
        file_ = Win::INVALID_HANDLE_VALUE;
    }

private:
    Win::HANDLE file_;
};

// A second setup waits while the first runs, on the machine's clock: it installs once the first
// has ended, and gives up after a minute without touching the install folder.
TEST_F(InstallTest, ASetupWaitsForAnotherOneAndGivesUpAfterAMinute) {
    // The refused setup comes first because it leaves no install folder. In the other order, the
    // check that nothing exists yet would fail in the second round.
    for (bool other_ends : {false, true}) {
        testing_support::DrivenClock clock;
        OtherSetup other;
        std::future<InstallOutcome> outcome =
            std::async(std::launch::async, [&] { return install(util::Json::object()); });
        // Once a sleeper is there, the install has reached its wait, so the folder check below
        // does not merely run ahead of it.
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        EXPECT_FALSE(fs::exists(fixture_.folder())) << "nothing before the other setup has ended";
        if (other_ends) {
            other.end();
            clock.advance_ms(250);
            ASSERT_TRUE(std::holds_alternative<Installed>(outcome.get()));
            EXPECT_EQ(fixture_.installed_bundle(), unpacked(kBundle));
            continue;
        }
        // The minute is played as 240 steps of 250 ms, with the other setup holding its lock
        // throughout.
        ASSERT_TRUE(clock.play(60000, 250));
        InstallOutcome refused = outcome.get();
        ASSERT_TRUE(std::holds_alternative<InstallError>(refused));
        EXPECT_EQ(std::get<InstallError>(refused).message, "another setup is running");
        EXPECT_FALSE(std::get<InstallError>(refused).need_admin);
    }
    EXPECT_NE(Sandbox::read(fixture_.sandbox.at("tmp/vantorel-installer.log"))
                  .find("another setup is running, waiting for it to end"),
              std::string::npos);
}

TEST_F(InstallTest, TheLaunchersStartPutsASetAsideBundleBackUnlessASetupRuns) {
    ASSERT_TRUE(std::holds_alternative<Installed>(install(util::Json::object())));
    InstallLayout layout(fixture_.folder_text());
    struct Case {
        const char* name;
        bool in_place;
        bool set_aside;
        bool setup_runs;
        bool put_back;
    };
    // The bundle is put back only in the first case, where one is set aside, none is in place and
    // no setup holds the lock.
    const Case cases[] = {
        {"set aside alone", false, true, false, true},
        {"set aside while a setup runs", false, true, true, false},
        {"set aside beside a newer bundle", true, true, false, false},
        {"nothing set aside", true, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts without a bundle of either kind, so the result of the case before
        // cannot leak in.
        fs::remove_all(fixture_.folder("resources"));
        if (c.in_place) Sandbox::write(fixture_.folder("resources/mod/new.txt"), "newer");
        if (c.set_aside) Sandbox::write(fixture_.folder("resources/mod.vantorel-old/old.txt"), "whole");
        // The optional is destroyed at the end of the round, which releases the lock before the
        // next case.
        std::optional<OtherSetup> other;
        if (c.setup_runs) other.emplace();
        EXPECT_EQ(put_back_set_aside_bundle(layout), c.put_back) << c.name;
        if (c.put_back) {
            EXPECT_EQ(Sandbox::read(fixture_.folder("resources/mod/old.txt")), "whole") << c.name;
        }
        // A bundle that is not put back has to stay where it is: the second and third cases expect
        // it to be there still.
        EXPECT_EQ(fs::exists(fixture_.folder("resources/mod.vantorel-old")), c.set_aside && !c.put_back) << c.name;
        EXPECT_EQ(fs::exists(fixture_.folder("resources/mod/new.txt")), c.in_place) << c.name;
    }
}

}  // namespace
}  // namespace installer
