// The foundation check runs as the launcher would: a separate process started from its own
// folder with a config.json beside it, in test mode, with the remote overlay served on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "launcher/app/processes.h"
#include "launcher/app/settings.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/known_folders.h"
#include "platform/win/scoped_host_variable.h"
#include "platform/win/temporary_machine.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttp;
using testing_support::Sandbox;

// Starts the real launcher_selftest program in a child process and reads the JSON report that it
// prints. The first test gives it a sandbox, a settings file, a config.json beside the program and
// an overlay served over HTTP, then checks both the report and the files left behind. The second
// takes the test variables away and checks where the same program writes on a bare machine.
TEST(LauncherSelftest, RunsEveryServiceInTestModeFromItsOwnFolder) {
    Sandbox sandbox;
    LoopbackHttp http([](httplib::Server& server, const LoopbackHttp&) {
        server.Get("/remote.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"brand":"Remote brand"})", "application/json");
        });
    });
    // The address is known once the loopback server runs, and the child takes the variable from
    // this process, so it is set between the two.
    setenv("VANTOREL_REMOTE_CONFIG_URL", http.url("/remote.json").c_str(), 1);

    fs::path install = sandbox.machine().Scratch() / "Vantorel Vovezazid ER";
    fs::create_directories(install);
    fs::copy_file(fs::path(VANTOREL_BIN_DIR) / "launcher_selftest", install / "launcher_selftest");
    // Gives the port alone. The report shows game.vantorel.invalid:7777, so the host comes from
    // another layer of the configuration and the layers are merged.
    Sandbox::write(install / "config.json", R"({"projects":[{"id":"cyber","server":{"port":7777}}]})");
    // Saved from this process for the child to load: the language must appear in the report, and
    // the token must not.
    ASSERT_TRUE(config::save_settings(util::Json::parse(R"({"lang":"en","auth":{"token":"secret"}})")));

    std::string program = sandbox.machine().Windows(install / "launcher_selftest");
    auto run = util::run_with_timeout(program, {}, std::chrono::milliseconds(120000));
    // Removed before the first assertion, because a failed ASSERT leaves the test at once and
    // would keep the variable for later tests.
    unsetenv("VANTOREL_REMOTE_CONFIG_URL");
    // An empty result has no output to show, so it is ruled out before the result is read.
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->success) << run->output;
    util::Json report = util::Json::parse(run->output);

    EXPECT_EQ(report["exe"], program);
    EXPECT_EQ(report["testRoot"], sandbox.root_text());
    EXPECT_EQ(report["config"]["brand"], "Remote brand");                         // remote overlay
    EXPECT_EQ(report["config"]["projects"][0]["address"], "game.vantorel.invalid:7777");  // config.json
    EXPECT_EQ(report["settings"]["lang"], "en");
    // The count of 1 shows that the child could write the settings, starting from a file without
    // this key.
    EXPECT_EQ(report["settings"]["selftestRuns"], 1);
    EXPECT_FALSE(report["settings"].contains("auth"));
    EXPECT_EQ(report["settings"]["saveError"], nullptr);
    EXPECT_EQ(report["command"]["output"], "hello\n");
    EXPECT_EQ(report["command"]["success"], true);
    EXPECT_EQ(report["folders"]["data"], sandbox.root_text() + "\\appdata\\Vantorel Vovezazid ER");
    EXPECT_EQ(report["file"], sandbox.root_text() + "\\tmp\\vantorel-selftest.txt");
    EXPECT_TRUE(report["registry"].is_string());
    EXPECT_EQ(run->output.find("secret"), std::string::npos);  // the login never leaves the file

    EXPECT_EQ(Sandbox::read(sandbox.at("tmp/vantorel-selftest.txt")), "selftest");
    EXPECT_NE(Sandbox::read(sandbox.at("appdata/Vantorel Vovezazid ER/launcher.log")).find("selftest, exe "),
              std::string::npos);
    EXPECT_NE(Sandbox::read(sandbox.at("registry.json")).find("Selftest"), std::string::npos);
    EXPECT_EQ(config::load_settings()["auth"]["token"], "secret");  // the login stays in the file
}

// Outside test mode the check's file goes to the temporary folder that Windows always has, and
// the log's first line reaches the log there, also on a machine where nothing has run before.
TEST(LauncherSelftest, OutsideTestModeTheMachinesTemporaryFolderIsThere) {
    Win::TemporaryMachine machine;
    // Each guard is kept in the vector until the test ends, so the variables are still unset when
    // the child starts.
    std::vector<std::unique_ptr<Win::Testing::ScopedHostVariable>> unset;
    for (const char* name : {"VANTOREL_TEST_ROOT", "TMP", "TEMP", "LOCALAPPDATA", "APPDATA", "USERPROFILE"}) {
        unset.push_back(std::make_unique<Win::Testing::ScopedHostVariable>(name, std::nullopt));
    }
    fs::path install = machine.Scratch() / "Vantorel Vovezazid ER";
    fs::create_directories(install);
    fs::copy_file(fs::path(VANTOREL_BIN_DIR) / "launcher_selftest", install / "launcher_selftest");

    auto run =
        util::run_with_timeout(machine.Windows(install / "launcher_selftest"), {}, std::chrono::milliseconds(120000));
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->success) << run->output;
    // The same folder is needed in two forms: the Windows path that the report prints, and below
    // the host path under drive_c through which the test reads the files.
    const std::string temp = "C:\\users\\" + Win::GetUserName() + "\\AppData\\Local\\Temp";
    util::Json report = util::Json::parse(run->output);
    EXPECT_EQ(report["testRoot"], nullptr);
    EXPECT_EQ(report["file"], temp + "\\vantorel-selftest.txt");
    fs::path temp_host = machine.Root() / "drive_c/users" / Win::GetUserName() / "AppData/Local/Temp";
    EXPECT_EQ(Sandbox::read(temp_host / "vantorel-selftest.txt"), "selftest");
    // Without a test root the first line is found in vantorel-launcher.log in the temporary
    // folder, not in launcher.log under the application data as above.
    EXPECT_NE(Sandbox::read(temp_host / "vantorel-launcher.log").find("selftest, exe "), std::string::npos);
}

}  // namespace
