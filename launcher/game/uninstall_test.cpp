/*
 * Installs the launcher into a sandbox, uninstalls it and compares what is left: the registry
 * file, the shortcuts, the game folders and the bytes of the self-delete script. The script is
 * only read, not started, so the install folder still exists after a successful uninstall. The
 * refusal tests compare the registry text before and after, to show that an error came before the
 * first change.
 */
#include "launcher/game/uninstall.h"

#include <gtest/gtest.h>

#include "launcher/app/registry.h"
#include "launcher/game/install_fixture.h"
#include "launcher/game/installer_log.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using testing_support::InstallFixture;
using testing_support::PlayedGameFolder;
using testing_support::play_in_game_folder;
using testing_support::Sandbox;
using testing_support::snapshot_of;

// Without its root, so that a test can put HKCU or HKLM in front and choose between a per-user and
// a per-machine registration.
const std::string kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantorelVovezazidER";

// A test starts with a finished per-user install that has a desktop shortcut and autostart.
class UninstallTest : public testing::Test {
protected:
    UninstallTest() {
        InstallOutcome installed = install_launcher(fixture_.sources(fixture_.program("setup.exe", "program"), {}),
                                                    {{"desktop", true}, {"autostart", true}}, nullptr);
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which GoogleTest
        // does not support in a constructor.
        EXPECT_TRUE(std::holds_alternative<Installed>(installed));
    }

    UninstallOutcome uninstall() {
        return uninstall_launcher([&](double fraction) { reports_.push_back(fraction); });
    }
    // The sandbox keeps its registry in one file, so comparing the text catches a change to any
    // key.
    std::string registry() const { return Sandbox::read(fixture_.sandbox.at("registry.json")); }

    InstallFixture fixture_;
    std::vector<double> reports_;
};

// Two game folders with a journal each show that the removal does not end after the first.
TEST_F(UninstallTest, RemovesRegistrationShortcutsAutostartAndTheBundleFromGameFolders) {
    PlayedGameFolder first = play_in_game_folder(fixture_.sandbox, "cyber");
    PlayedGameFolder second = play_in_game_folder(fixture_.sandbox, "other");
    // Playing must have changed the folder, or the comparison with `before` further down would
    // prove nothing.
    ASSERT_NE(snapshot_of(first.game_host), first.before);

    UninstallOutcome outcome = uninstall();
    ASSERT_TRUE(std::holds_alternative<Uninstalled>(outcome)) << std::get<InstallError>(outcome).message;
    const Uninstalled& done = std::get<Uninstalled>(outcome);
    EXPECT_EQ(done.dir, fixture_.folder_text());
    // Comparing doubles exactly is fine here, since the same literals are reported without
    // arithmetic.
    EXPECT_EQ(reports_, (std::vector<double>{0.15, 0.4, 0.6, 1.0}));
    EXPECT_EQ(registry().find("VantorelVovezazidER"), std::string::npos);
    EXPECT_EQ(registry().find(reg::kAutostartValueName), std::string::npos);
    EXPECT_FALSE(fs::exists(fixture_.sandbox.at("desktop/Vantorel Vovezazid ER.lnk")));
    EXPECT_FALSE(fs::exists(fixture_.sandbox.at("appdata/Microsoft/Windows/Start Menu/Programs/Vantorel Vovezazid ER.lnk")));
    EXPECT_EQ(testing_support::snapshot_difference(snapshot_of(first.game_host), first.before), "");
    EXPECT_EQ(testing_support::snapshot_difference(snapshot_of(second.game_host), second.before), "");

    // The script deletes both folders once the program is gone.
    std::optional<std::filesystem::path> script = Win::ToHostPath(done.cmd);
    ASSERT_TRUE(script);
    EXPECT_TRUE(done.cmd.starts_with(fixture_.sandbox.root_text() + "\\tmp\\vantorel-uninstall-"));
    EXPECT_EQ(Sandbox::read(*script),
              self_delete_script(fixture_.folder_text(), util::data_dir(), true));
    EXPECT_TRUE(fs::exists(fixture_.folder()));  // the program still runs from it
}

TEST_F(UninstallTest, UncleanGameFolderKeepsItsModsParkedAndTheDataFolder) {
    PlayedGameFolder clean = play_in_game_folder(fixture_.sandbox, "cyber");
    PlayedGameFolder locked = play_in_game_folder(fixture_.sandbox, "other");
    // Makes the second game folder refuse changes, so its removal ends unclean while the first one
    // succeeds.
    setenv("VANTOREL_MACHINE_PROTECTED", locked.game.c_str(), 1);
    UninstallOutcome outcome = uninstall();
    // Unset before the first assertion, because a failing ASSERT leaves the test at once and the
    // variable would reach later tests.
    unsetenv("VANTOREL_MACHINE_PROTECTED");
    ASSERT_TRUE(std::holds_alternative<Uninstalled>(outcome));

    EXPECT_EQ(testing_support::snapshot_difference(snapshot_of(clean.game_host), clean.before), "");
    EXPECT_TRUE(fs::exists(locked.game_host / "red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll"));
    // Bundle files still lie in the game folder, so the mod stays in quarantine and is not put
    // back among them.
    EXPECT_TRUE(fs::exists(locked.game_host / "_vantorel_quarantine"));
    EXPECT_FALSE(fs::exists(locked.game_host / "mods/SomeMod"));
    // Only the unclean folder keeps its journal, which is why the script expected below leaves the
    // data folder alone.
    EXPECT_TRUE(fs::exists(Win::ToHostPath(util::journal_path("other")).value()));
    EXPECT_FALSE(fs::exists(Win::ToHostPath(util::journal_path("cyber")).value()));

    const Uninstalled& done = std::get<Uninstalled>(outcome);
    EXPECT_EQ(Sandbox::read(Win::ToHostPath(done.cmd).value()),
              self_delete_script(fixture_.folder_text(), util::data_dir(), false));
    EXPECT_NE(Sandbox::read(fixture_.sandbox.at("tmp/vantorel-installer.log"))
                  .find("the game folder " + locked.game + " still holds the bundle"),
              std::string::npos);
}

TEST_F(UninstallTest, CopyOutsideAnInstallFolderFindsNothingToRemove) {
    struct Case {
        const char* name;
        std::function<void(const InstallFixture&)> arrange;
    };
    // Each row breaks one condition. In the first, the program exists and the registration points
    // to it, but the folder has the wrong name. In the second, only the program is missing. In the
    // third, the search falls back to the folder of the running program, which is no install
    // folder.
    const Case cases[] = {
        {"folder named otherwise",
         [](const InstallFixture& f) {
             std::string other = f.sandbox.root_text() + "\\Launcher";
             Sandbox::write(f.sandbox.at("Launcher/Vantorel Vovezazid ER.exe"), "program");
             reg::set_string("HKCU\\" + kKey, "InstallLocation", other);
         }},
        {"program missing",
         [](const InstallFixture& f) { fs::remove(f.folder("Vantorel Vovezazid ER.exe")); }},
        {"no registration, running from elsewhere",
         [](const InstallFixture&) { reg::delete_tree("HKCU\\" + kKey); }},
    };
    for (const Case& c : cases) {
        InstallFixture fixture;
        ASSERT_TRUE(std::holds_alternative<Installed>(
            install_launcher(fixture.sources(fixture.program("setup.exe", "program"), {}), {{"desktop", true}}, nullptr)));
        c.arrange(fixture);
        // Read after `arrange`, which may change the registry itself.
        std::string registry_before = Sandbox::read(fixture.sandbox.at("registry.json"));
        // Passing no progress function is allowed; the reports are then skipped.
        UninstallOutcome outcome = uninstall_launcher(nullptr);
        ASSERT_TRUE(std::holds_alternative<InstallError>(outcome)) << c.name;
        EXPECT_EQ(std::get<InstallError>(outcome).message, "install dir not found") << c.name;
        EXPECT_FALSE(std::get<InstallError>(outcome).need_admin) << c.name;
        EXPECT_EQ(Sandbox::read(fixture.sandbox.at("registry.json")), registry_before) << c.name;
        // The shortcuts are the first thing an uninstall removes, so one still in place shows that
        // the refusal came earlier.
        EXPECT_TRUE(fs::exists(fixture.sandbox.at("desktop/Vantorel Vovezazid ER.lnk"))) << c.name;
    }
}

TEST_F(UninstallTest, PerMachineInstallNeedsAdministratorRights) {
    // The per-user key is looked up first and would win, so it has to go before the per-machine
    // one counts. The folder stays the same writable one, which leaves the HKLM registration as
    // the only reason to ask for administrator rights.
    reg::delete_tree("HKCU\\" + kKey);
    reg::set_string("HKLM\\" + kKey, "InstallLocation", fixture_.folder_text());
    std::string registry_before = registry();
    UninstallOutcome outcome = uninstall();
    ASSERT_TRUE(std::holds_alternative<InstallError>(outcome));
    EXPECT_EQ(std::get<InstallError>(outcome).message, "admin required");
    EXPECT_TRUE(std::get<InstallError>(outcome).need_admin);
    EXPECT_EQ(registry(), registry_before);
    // The first report comes after the checks, so a refusal gives no progress at all.
    EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace installer
