// The setup wizard's and the update's commands on the launcher's own services: what the pages ask
// is done by the self-installer and the self-update on the test machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "launcher/app/command_fixture.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/registry.h"
#include "launcher/game/content.h"
#include "launcher/game/registration.h"
#include "launcher/testing/running_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandTest;
using testing_support::LoopbackHttp;
using testing_support::Sandbox;
using util::Json;

// Runs the commands inside the sandbox and then inspects its registry file and folders, so the
// tests judge what was left on the machine as well as what was answered.
class LiveSetupCommands : public CommandTest {
protected:
    LiveSetupCommands() { app::install_services(nullptr); }

    // Reads the file again on every call, so a check sees what the latest command wrote.
    Json registry() const { return Json::parse(Sandbox::read(sandbox.at("registry.json"))); }
    // The registry is a temporary copy, so a missing run key merely becomes null in that copy, and
    // contains on null is false.
    bool has_autostart() const { return registry()[std::string(installer::kRunKey)].contains(reg::kAutostartValueName); }

    // The folder the wizard's "dir" of <root>\apps installs into.
    const std::string apps = sandbox.root_text() + "\\apps";
    // Built from apps, which must stay declared above it because members are initialised in
    // declaration order.
    const std::string folder = apps + "\\Vantorel Vovezazid ER";
    // The same folder as seen by the host's file system; the two spellings must change together.
    const fs::path folder_host = sandbox.at("apps/Vantorel Vovezazid ER");
};

// Follows one installation through its whole life, so the order of steps matters: each later
// answer depends on what the earlier commands left behind. The default folder shows it, moving
// from the local one to the installed one and back after removal.
TEST_F(LiveSetupCommands, TheWizardInstallsAndRemovesTheLauncher) {
    const std::string default_folder = sandbox.machine().Windows(sandbox.at("localappdata/Programs/Vantorel Vovezazid ER"));
    // The running test program is what gets installed, so its own size is the one expected of the
    // copied executable.
    const std::uintmax_t program_size = fs::file_size("/proc/self/exe");
    Json info = value("inst_info");
    EXPECT_EQ(info["defaultDir"], default_folder);
    EXPECT_GT(info["size"].get<std::uint64_t>(), program_size) << "the bundle is counted beside the program";

    Json checked = value("inst_normalize", Json{{"p", apps}}.dump());
    EXPECT_EQ(checked["dir"], folder);
    EXPECT_EQ(checked["valid"], true);
    EXPECT_TRUE(checked["free"].is_number()) << checked.dump();

    Json installed = value("inst_install", Json{{"opts", {{"dir", apps}, {"desktop", false}, {"autostart", true}}}}.dump());
    const std::string exe = folder + "\\Vantorel Vovezazid ER.exe";
    EXPECT_EQ(installed, (Json{{"ok", true}, {"dir", folder}, {"exe", exe}}));
    EXPECT_EQ(fs::file_size(folder_host / "Vantorel Vovezazid ER.exe"), program_size);
    EXPECT_FALSE(fs::is_empty(folder_host / "resources/mod"));
    EXPECT_EQ(recording.payloads("inst:progress").back(), Json::parse(R"([1.0,""])"));
    ASSERT_TRUE(app::LastInstall::instance().get());
    EXPECT_EQ(app::LastInstall::instance().get()->exe, exe);
    EXPECT_EQ(value("inst_info")["defaultDir"], folder) << "the wizard offers the existing installation";

    EXPECT_TRUE(has_autostart());
    // Installation turned autostart on; changing the setting alone must remove the registry value.
    value("settings_set", R"({"patch":{"autostart":false}})");
    EXPECT_FALSE(has_autostart());

    Json removed = value("inst_uninstall");
    EXPECT_EQ(removed["ok"], true);
    EXPECT_EQ(removed["dir"], folder);
    ASSERT_TRUE(removed["cmd"].is_string());
    // take empties the slot, so this also clears the script; an empty slot would compare unequal
    // to the text.
    EXPECT_EQ(app::PendingUninstallCommand::instance().take(), removed["cmd"].get<std::string>());
    EXPECT_FALSE(registry().contains(installer::uninstall_key(false)));
    EXPECT_EQ(recording.payloads("inst:progress").back(), Json::parse(R"([1.0,""])"));
    EXPECT_EQ(value("inst_info")["defaultDir"], default_folder);

    // A second removal finds no installation and reports that as an error, without asking for
    // administrator rights.
    EXPECT_EQ(value("inst_uninstall"), (Json{{"ok", false}, {"needAdmin", false}, {"error", "install dir not found"}}));
}

// The wizard counts the copies of the launcher that run from the folder by what the machine's
// PowerShell prints of them, one process id a line; a copy that runs from elsewhere is none.
TEST_F(LiveSetupCommands, RunningCopiesAreCountedFromWhatPowerShellPrints) {
    // Names the parent folder, while the copies run from the product folder below it, so the
    // command must resolve the folder as the installation does.
    const std::string folder_argument = Json{{"d", apps}}.dump();
    EXPECT_EQ(value("inst_running", folder_argument), 0) << "no program in the folder";
    // Has the same file name in another folder and stays alive for the whole test, so a count made
    // by name alone would be one too high.
    testing_support::RunningProgram elsewhere(sandbox, "elsewhere/Vantorel Vovezazid ER.exe");
    std::vector<std::unique_ptr<testing_support::RunningProgram>> copies;
    for (int running = 1; running <= 3; ++running) {
        copies.push_back(std::make_unique<testing_support::RunningProgram>(
            sandbox, "apps/Vantorel Vovezazid ER/Vantorel Vovezazid ER.exe"));
        EXPECT_EQ(value("inst_running", folder_argument), running);
    }
    // Ending one of three copies must leave two, which shows that the count follows the living
    // processes and not the starts.
    copies.front()->end();
    EXPECT_EQ(value("inst_running", folder_argument), 2);
    EXPECT_EQ(value("inst_kill_running", folder_argument), true);
    EXPECT_EQ(value("inst_running", folder_argument), 0) << "the program is there, no copy runs";
}

TEST_F(LiveSetupCommands, ARefusedElevationPromptIsReportedAsCancelled) {
    // The machine's elevation prompt is refused unless a test accepts it.
    EXPECT_EQ(value("inst_install_admin", Json{{"opts", {{"dir", apps}}}}.dump()),
              (Json{{"ok", false}, {"cancelled", true}, {"error", "UAC cancelled"}}));
    // Both commands report the refusal as cancelled, but the removal puts the exit code in its
    // error text where the installation has a fixed phrase.
    EXPECT_EQ(value("inst_uninstall_admin"), (Json{{"ok", false}, {"cancelled", true}, {"error", "exit code 1223"}}));
    EXPECT_FALSE(fs::exists(folder_host));
}

// Serves a manifest and a setup over loopback and runs check and install for each row. A newer
// version is offered whether or not its checksum is usable, but the setup file may appear only
// when the checksum matches.
TEST_F(LiveSetupCommands, UpdatesAreFoundAndOnlyACheckedSetupIsWritten) {
    const std::string setup = "the next setup";
    std::string manifest;
    LoopbackHttp releases{[&](httplib::Server& server, const LoopbackHttp&) {
        // The handler captures the manifest by reference, so each row can publish a new one
        // without restarting the server.
        server.Get("/latest.json", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(manifest, "application/json");
        });
        server.Get("/setup.exe", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(setup, "application/octet-stream");
        });
    }};
    configure(Json{{"update", {{"mode", "manifest"}, {"manifestUrl", releases.url("/latest.json")}}}}.dump());
    setenv("VANTOREL_NO_SPAWN", "1", 1);

    struct Row {
        const char* version;
        Json sha256;
        const char* check;
        const char* install;
    };
    // The rows are a matching checksum, none at all, a well-formed but wrong one, and an older
    // version, which is not offered and whose install fails without a reason.
    const Row rows[] = {
        {"99.0.0", projection::sha256_hex(setup), R"({"available":true,"version":"99.0.0","notes":"n"})", R"({"ok":true})"},
        {"99.0.0", nullptr, R"({"available":true,"version":"99.0.0","notes":"n"})", R"({"ok":false,"reason":"checksum"})"},
        {"99.0.0", std::string(64, 'f'), R"({"available":true,"version":"99.0.0","notes":"n"})",
         R"({"ok":false,"reason":"checksum"})"},
        {"0.0.1", projection::sha256_hex(setup), R"({"available":false})", R"({"ok":false})"},
    };
    const fs::path written = sandbox.at("tmp/VantorelVovezazidER-Setup-99.0.0.exe");
    for (const Row& row : rows) {
        // The first row leaves a setup behind; without this removal the later rows would find it
        // and seem to have written one.
        fs::remove(written);
        Json published{{"version", row.version}, {"url", releases.url("/setup.exe")}, {"notes", "n"}};
        // A null row leaves the key out of the manifest altogether instead of publishing a null.
        if (!row.sha256.is_null()) published["sha256"] = row.sha256;
        manifest = published.dump();
        // The answers are compared as dumped text, so the order of their keys counts too.
        EXPECT_EQ(value("update_check").dump(), row.check) << manifest;
        EXPECT_EQ(value("update_install").dump(), row.install) << manifest;
        bool accepted = std::string(row.install) == R"({"ok":true})";
        EXPECT_EQ(fs::exists(written), accepted) << manifest;
        if (accepted) {
            EXPECT_EQ(Sandbox::read(written), setup);
            EXPECT_EQ(recording.payloads("update-progress").back(), Json(1.0));
        }
    }
    unsetenv("VANTOREL_NO_SPAWN");
}

}  // namespace
