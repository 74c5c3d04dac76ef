// Outside test mode the setup asks "net session" whether it has administrator rights; with them
// it registers for the whole machine (HKLM) and removes a per-user registration, and only with
// them can that registration be uninstalled.
#include <gtest/gtest.h>

#include "launcher/app/folders.h"
#include "launcher/game/admin_rights.h"
#include "launcher/game/install_fixture.h"
#include "launcher/game/registration.h"
#include "launcher/game/uninstall.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/temporary_machine.h"

namespace installer {
namespace {

using testing_support::zip_bytes;

// Runs the setup on a temporary machine, where an environment variable switches the administrator
// rights on and off.
class PerMachineInstall : public testing::Test {
protected:
    PerMachineInstall() {
        // With this variable set the launcher would be in test mode, and the rights would not be
        // asked for as these tests need.
        unsetenv("VANTOREL_TEST_ROOT");
        // The program to install; sources_ names the same file by its Windows path.
        testing_support::Sandbox::write(machine_.Root() / "drive_c/setup.exe", "program");
        // A Windows session has its temporary folder.
        std::filesystem::create_directories(*Win::ToHostPath(util::temp_dir()));
        sources_.program = "C:\\setup.exe";
    }
    // The environment belongs to the process, so rights left on would carry over into the next
    // test.
    ~PerMachineInstall() override { unsetenv("VANTOREL_MACHINE_ELEVATED"); }

    // None when the value cannot be read, which the tests take as "not registered" under that
    // root.
    static std::optional<std::string> location(Win::HKEY root) {
        Win::RegValue value;
        if (Win::RegGetValue(root, kUninstallKey, "InstallLocation", value) != Win::ERROR_SUCCESS) return std::nullopt;
        return value.text;
    }

    // Members are built before the constructor's body runs, so the machine's root exists when the
    // body writes into it.
    Win::TemporaryMachine machine_;
    InstallSources sources_;
};

TEST_F(PerMachineInstall, NetSessionDecidesWhetherTheSetupIsAdministrator) {
    EXPECT_FALSE(is_admin());
    setenv("VANTOREL_MACHINE_ELEVATED", "1", 1);
    EXPECT_TRUE(is_admin());
}

TEST_F(PerMachineInstall, ElevatedInstallRegistersForTheMachineAndOnlyRightsUninstallIt) {
    // An earlier per-user registration, which the elevated install has to remove.
    Win::RegSetValue(Win::HKEY_CURRENT_USER, kUninstallKey, "InstallLocation", {Win::REG_SZ, "C:\\old", 0});
    setenv("VANTOREL_MACHINE_ELEVATED", "1", 1);
    InstallOutcome installed = install_launcher(sources_, {{"dir", "C:\\Program Files"}}, nullptr);
    // The streamed message is evaluated only when the assertion fails, so std::get does not throw
    // after a success.
    ASSERT_TRUE(std::holds_alternative<Installed>(installed)) << std::get<InstallError>(installed).message;
    // The setup adds its own folder name to the directory it was given.
    EXPECT_EQ(location(Win::HKEY_LOCAL_MACHINE), "C:\\Program Files\\Vantorel Vovezazid ER");
    EXPECT_EQ(location(Win::HKEY_CURRENT_USER), std::nullopt);
    // The data folder stays under the user's profile even though the registration is for the
    // machine.
    EXPECT_TRUE(util::data_dir().starts_with("C:\\users\\"));

    unsetenv("VANTOREL_MACHINE_ELEVATED");
    UninstallOutcome refused = uninstall_launcher(nullptr);
    ASSERT_TRUE(std::holds_alternative<InstallError>(refused));
    EXPECT_EQ(std::get<InstallError>(refused).message, "admin required");
    EXPECT_TRUE(std::get<InstallError>(refused).need_admin);
    // The refused uninstall must leave the registration in place, so that the elevated attempt
    // below still has something to remove.
    EXPECT_TRUE(location(Win::HKEY_LOCAL_MACHINE));

    setenv("VANTOREL_MACHINE_ELEVATED", "1", 1);
    UninstallOutcome removed = uninstall_launcher(nullptr);
    ASSERT_TRUE(std::holds_alternative<Uninstalled>(removed)) << std::get<InstallError>(removed).message;
    EXPECT_EQ(location(Win::HKEY_LOCAL_MACHINE), std::nullopt);
}

}  // namespace
}  // namespace installer
