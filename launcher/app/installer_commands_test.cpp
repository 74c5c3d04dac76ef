/*
 * Checks how the wizard's commands turn page arguments into calls on the installer services, and
 * service outcomes into JSON answers. A test first sets the answers the fake services will give,
 * then sends the command and compares the dumped answer, the recorded service calls and the
 * progress payloads. Two stores outlive a command and are read directly: the last installed
 * program and the pending removal script. Since they are shared instances, the test of failures
 * puts both into a known state before it starts.
 */
#include <gtest/gtest.h>

#include "launcher/app/command_fixture.h"
#include "launcher/app/launcher_state.h"

namespace {

using testing_support::CommandTest;
using util::Json;

// Payloads are compared as dumped text, which also pins the number format, such as 1.0 for a whole
// number.
class InstallerCommands : public CommandTest {
protected:
    // The "inst:progress" payloads sent to the pages.
    std::vector<std::string> progress() {
        std::vector<std::string> payloads;
        for (const util::Json& payload : recording.payloads("inst:progress")) {
            payloads.push_back(payload.dump());
        }
        return payloads;
    }
};

TEST_F(InstallerCommands, InfoTellsTheWizardWhatItShowsFirst) {
    services.answer("current_install_dir", "C:\\Programs\\Vantorel Vovezazid ER");
    services.answer("bundle_size", 123456789);
    // The interface language comes from the locale variables here. LC_ALL and LC_MESSAGES take
    // precedence over LANG, so they have to be unset for LANG to decide.
    setenv("LANG", "en_GB.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // Comparing the dump fixes the order of the keys as well as their values.
    EXPECT_EQ(value("inst_info").dump(),
              R"({"mode":"install","version":"1.0.74","defaultDir":"C:\\Programs\\Vantorel Vovezazid ER",)"
              R"("size":123456789,"lang":"en","shot":""})");

    // Replaces the "install" that the command falls back to while no start mode is set.
    app::set_start_mode("uninstall");
    setenv("LANG", "ru_RU.UTF-8", 1);
    Json info = value("inst_info");
    EXPECT_EQ(info["mode"], "uninstall");
    EXPECT_EQ(info["lang"], "ru");
    setenv("LC_ALL", "C", 1);  // the first set variable decides
    EXPECT_EQ(value("inst_info")["lang"], "en");
}

TEST_F(InstallerCommands, AnElevatedInstallPassesTheOptionsAsArguments) {
    struct Row {
        const char* options;
        const char* arguments;
    };
    // The rows cover truthiness rather than strict booleans: 1 and "yes" keep the desktop
    // shortcut, 0 leaves autostart off. Null options behave like an empty object, giving the
    // default folder and --no-desktop. The unrelated "lang" adds no argument.
    const Row rows[] = {
        {R"({"dir":"C:\\Games","desktop":false,"autostart":true})",
         "--silent --elevated --dir=C:\\Games\\Vantorel Vovezazid ER --no-desktop --autostart"},
        {R"({"dir":"C:\\Games","desktop":1,"autostart":0,"lang":"en"})",
         "--silent --elevated --dir=C:\\Games\\Vantorel Vovezazid ER"},
        {R"({"desktop":"yes"})", "--silent --elevated --dir=C:\\Default\\Vantorel Vovezazid ER"},
        {"null", "--silent --elevated --dir=C:\\Default\\Vantorel Vovezazid ER --no-desktop"},
    };
    // An answer can be tied to an argument: this one serves "C:\\Games", while the "-" below
    // serves a call without a folder.
    services.answer("normalise_install_dir C:\\Games", "C:\\Games\\Vantorel Vovezazid ER");
    services.answer("normalise_install_dir -", "C:\\Default\\Vantorel Vovezazid ER");
    for (const Row& row : rows) {
        value("inst_install_admin", std::string(R"({"opts":)") + row.options + "}");
        EXPECT_EQ(services.calls_of("run_elevated").back(), row.arguments) << row.options;
    }
}

TEST_F(InstallerCommands, ElevatedExitCodesBecomeResults) {
    struct Row {
        std::uint32_t code;
        const char* install;
        const char* uninstall;
    };
    // In the 1223 row only the install has a text of its own. 0xFFFFFFFF is shown signed, as -1.
    // The row with code 0 comes last, so that the checks after the loop see what a success leaves.
    const Row rows[] = {
        {1223, R"({"ok":false,"cancelled":true,"error":"UAC cancelled"})",
         R"({"ok":false,"cancelled":true,"error":"exit code 1223"})"},
        {5, R"({"ok":false,"cancelled":false,"error":"exit code 5"})",
         R"({"ok":false,"cancelled":false,"error":"exit code 5"})"},
        {0xFFFFFFFFu, R"({"ok":false,"cancelled":false,"error":"exit code -1"})",
         R"({"ok":false,"cancelled":false,"error":"exit code -1"})"},
        {0, R"({"ok":true,"dir":"C:\\Games\\Vantorel Vovezazid ER","exe":"C:\\Games\\Vantorel Vovezazid ER\\Vantorel Vovezazid ER.exe"})",
         R"({"ok":true})"},
    };
    services.answer("normalise_install_dir", "C:\\Games\\Vantorel Vovezazid ER");
    for (const Row& row : rows) {
        // Set anew in each round, and used by both the install and the removal below.
        services.answer("run_elevated", row.code);
        EXPECT_EQ(value("inst_install_admin", R"({"opts":{"dir":"C:\\Games"}})").dump(), row.install) << row.code;
        EXPECT_EQ(value("inst_uninstall_admin").dump(), row.uninstall) << row.code;
    }
    EXPECT_EQ(services.calls_of("run_elevated").back(), "--uninstall --silent --elevated");
    // Progress around the elevated run: 0.05 before each, 1 only after the one that succeeded.
    std::vector<std::string> expected{"[0.05,\"\"]", "[0.05,\"\"]", "[0.05,\"\"]", "[0.05,\"\"]", "[1.0,\"\"]"};
    // The four removals in the loop add nothing to this list, as they report no progress.
    EXPECT_EQ(progress(), expected);
    // Failed runs store nothing, so this program can only come from the row with code 0.
    std::optional<app::InstalledLauncher> installed = app::LastInstall::instance().get();
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->exe, "C:\\Games\\Vantorel Vovezazid ER\\Vantorel Vovezazid ER.exe");
}

TEST_F(InstallerCommands, AnInstallForwardsItsProgressAndKeepsItsProgram) {
    // The "progress" entries are played through the callback before "done" becomes the outcome.
    // The null fraction checks that a step without a known share reaches the page as null, not as
    // 0.
    services.answer("install_launcher", Json::parse(R"({"progress":[[0.25,"bin\\a.dll"],[null,"x"]],
        "done":{"ok":true,"dir":"C:\\P\\V","exe":"C:\\P\\V\\V.exe"}})"));
    EXPECT_EQ(value("inst_install", R"({"opts":{"dir":"C:\\P","lang":"en"}})").dump(),
              R"({"ok":true,"dir":"C:\\P\\V","exe":"C:\\P\\V\\V.exe"})");
    // The options reach the installer as the page sent them, without the "opts" wrapper and with
    // "lang" kept.
    EXPECT_EQ(services.calls_of("install_launcher").back(), R"({"dir":"C:\\P","lang":"en"})");
    EXPECT_EQ(progress(), (std::vector<std::string>{R"([0.25,"bin\\a.dll"])", R"([null,"x"])"}));
    std::optional<app::InstalledLauncher> installed = app::LastInstall::instance().get();
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->exe, "C:\\P\\V\\V.exe");
    EXPECT_EQ(installed->dir, "C:\\P\\V");
}

TEST_F(InstallerCommands, FailedInstallsAndRemovalsKeepNothing) {
    // The install a run before left stays the one inst_launch starts; nothing waits for the end.
    app::LastInstall::instance().store({"C:\\Before\\V.exe", "C:\\Before"});
    (void)app::PendingUninstallCommand::instance().take();
    // An answer without "done" is a failure; its error and needAdmin have to appear unchanged in
    // the page's answer.
    services.answer("install_launcher", Json::parse(R"({"error":"access denied","needAdmin":true})"));
    services.answer("uninstall_launcher", Json::parse(R"({"error":"admin required","needAdmin":true})"));
    EXPECT_EQ(value("inst_install", R"({"opts":{}})").dump(),
              R"({"ok":false,"needAdmin":true,"error":"access denied"})");
    EXPECT_EQ(value("inst_uninstall").dump(), R"({"ok":false,"needAdmin":true,"error":"admin required"})");
    // Still the program stored at the top, since the failed install returned before its own store.
    std::optional<app::InstalledLauncher> kept = app::LastInstall::instance().get();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->exe, "C:\\Before\\V.exe");
    EXPECT_FALSE(app::PendingUninstallCommand::instance().take());
}

TEST_F(InstallerCommands, ARemovalKeepsItsScriptForTheEnd) {
    services.answer("uninstall_launcher", Json::parse(R"({"progress":[[0.5,""]],
        "done":{"ok":true,"dir":"C:\\P\\V","cmd":"C:\\T\\remove.vbs"}})"));
    // The page gets the whole outcome, "cmd" included, although the script is also kept for the
    // exit.
    EXPECT_EQ(value("inst_uninstall").dump(), R"({"ok":true,"dir":"C:\\P\\V","cmd":"C:\\T\\remove.vbs"})");
    EXPECT_EQ(progress(), std::vector<std::string>{R"([0.5,""])"});
    // Taking the script also empties the store, so none is left for a later test.
    EXPECT_EQ(app::PendingUninstallCommand::instance().take(), "C:\\T\\remove.vbs");
    // The command only keeps the script; starting it here would begin the removal while the wizard
    // is still running.
    EXPECT_TRUE(services.calls_of("start_self_delete").empty());
}

TEST_F(InstallerCommands, RunningCopiesAreCountedOnlyWhereTheProgramIs) {
    services.answer("normalise_install_dir", "C:\\P\\V");
    // No answer is set for running_query_script, so there is no query and the count is 0 without
    // PowerShell being run.
    EXPECT_EQ(value("inst_running", R"({"d":"C:\\P"})"), 0);
    // The page sent "C:\\P"; both services have to be given the normalised "C:\\P\\V" instead.
    EXPECT_EQ(services.calls_of("running_query_script"), std::vector<std::string>{"C:\\P\\V"});
    EXPECT_EQ(value("inst_kill_running", R"({"d":"C:\\P"})"), true);
    EXPECT_EQ(services.calls_of("kill_running"), std::vector<std::string>{"C:\\P\\V"});
}

TEST_F(InstallerCommands, NormalisingChecksTheNormalisedFolder) {
    services.answer("normalise_install_dir", "C:\\Games\\Vantorel Vovezazid ER");
    // The check's answer goes to the page as it is, so any object will do, and the odd 7 shows
    // that nothing was recomputed.
    services.answer("check_install_dir", Json::parse(R"({"dir":"C:\\Games\\Vantorel Vovezazid ER","free":7,"valid":true})"));
    EXPECT_EQ(value("inst_normalize", R"({"p":"C:\\Games"})").dump(),
              R"({"dir":"C:\\Games\\Vantorel Vovezazid ER","free":7,"valid":true})");
    // The raw text goes to the normalising step, and its result is what the check is given.
    EXPECT_EQ(services.calls_of("normalise_install_dir").back(), "C:\\Games");
}

TEST_F(InstallerCommands, BrowsingStartsInTheNearestExistingFolder) {
    std::filesystem::create_directories(sandbox.at("games"));
    std::string root = sandbox.root_text();
    // No folder stands for a dismissed dialog, which the page sees as null.
    app.answer_folder_dialog(std::nullopt);
    // Neither "deeper" nor "gone" exists, so the search climbs two levels and starts in "games".
    EXPECT_EQ(value("inst_browse", Json{{"cur", root + "\\games\\gone\\deeper"}}.dump()), nullptr);
    EXPECT_EQ(value("inst_browse", Json{{"cur", root + "\\games"}}.dump()), nullptr);
    EXPECT_EQ(value("inst_browse"), nullptr);
    // Each entry names the dialog, the calling window and the start folder; the last has no start,
    // because no "cur" was sent.
    std::vector<std::string> expected{"folder main " + root + "\\games", "folder main " + root + "\\games",
                                      "folder main "};
    EXPECT_EQ(app.dialogs(), expected);

    app.answer_folder_dialog("D:\\Games");
    // Tied to the picked folder, so the final check passes only if the choice itself was
    // normalised.
    services.answer("normalise_install_dir D:\\Games", "D:\\Games\\Vantorel Vovezazid ER");
    services.answer("check_install_dir", Json::parse(R"({"dir":"D:\\Games\\Vantorel Vovezazid ER","free":null,"valid":false})"));
    EXPECT_EQ(value("inst_browse")["dir"], "D:\\Games\\Vantorel Vovezazid ER");
}

}  // namespace
