// The launcher's program as a player starts it, on a virtual display: its start modes and exit
// codes, the UI test's reports of both windows (commands through the real channel), and a second
// start that hands its arguments to the running launcher.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "launcher/app/json.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/known_folders.h"
#include "platform/win/temporary_machine.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/x_display.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;
using TestSupport::ChildProcess;
using TestSupport::ChildResult;
using TestSupport::Eventually;
using util::Json;

const fs::path kLauncher = fs::path(VANTOREL_BIN_DIR) / "vantorel_launcher";

// The launcher's program copied under `name` into a folder of its own.
fs::path copy_as(const Sandbox& sandbox, const std::string& name) {
    fs::path folder = sandbox.machine().Scratch() / ("program-" + std::to_string(std::hash<std::string>()(name)));
    fs::create_directories(folder);
    fs::copy_file(kLauncher, folder / name, fs::copy_options::overwrite_existing);
    return folder / name;
}

class LauncherProgram : public ::testing::Test {
protected:
    LauncherProgram() { fs::create_directories(sandbox.at("appdata/Vantorel Vovezazid ER")); }

    ChildResult run(const fs::path& program, const std::vector<std::string>& args,
                    std::vector<std::string> environment = {}) {
        environment.push_back("VANTOREL_TEST_ROOT=" + sandbox.root_text());
        return TestSupport::RunProgram(program.string(), args, environment);
    }

    std::string log() const { return Sandbox::read(sandbox.at("appdata/Vantorel Vovezazid ER/launcher.log")); }
    // A failed start says why in the launcher's own log, which goes with the sandbox.
    std::string story(const std::string& output) const { return output + "\nlauncher.log:\n" + log(); }
    std::string selftest() const { return Sandbox::read(sandbox.at("tmp/vantorel-launcher-selftest.json")); }

    Sandbox sandbox;
};

TEST_F(LauncherProgram, TheProgramsNameAndOptionsChooseItsMode) {
    // With the runtime counted as missing, a start that would open a window ends with 3 at once,
    // and one that runs the self-test writes its report and ends with 0.
    const std::string no_runtime = "VANTOREL_FAKE_NO_WEBVIEW2=1";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int code;
    };
    const Row rows[] = {
        {"VANTOREL VOVEZAZID ER.EXE", {"--selftest"}, 0},
        {"VantorelSetup-1.0.74.exe", {"--selftest"}, 3},
        {"VantorelSetup-1.0.74.exe", {"--uninstall", "--app", "--selftest"}, 0},
        {"VantorelSetup-1.0.74.exe", {"--uninstall", "--selftest"}, 3},
        {"Vantorel Vovezazid ER.exe", {"--hidden"}, 3},
    };
    for (const Row& row : rows) {
        fs::remove(sandbox.at("tmp/vantorel-launcher-selftest.json"));
        ChildResult result = run(copy_as(sandbox, row.name), row.args, {no_runtime});
        EXPECT_EQ(result.exitCode, row.code) << row.name << " " << row.args.size() << "\n" << result.output;
        EXPECT_EQ(fs::exists(sandbox.at("tmp/vantorel-launcher-selftest.json")), row.code == 0) << row.name;
    }
    EXPECT_NE(log().find("webview2 runtime is missing\n"), std::string::npos);
    EXPECT_EQ(log().find("webview2 runtime install"), std::string::npos);
}

TEST_F(LauncherProgram, TheSelfTestReportsEveryProjectAndTheLaunchTestOnlyWhenAsked) {
    fs::path program = copy_as(sandbox, "Vantorel Vovezazid ER.exe");
    Sandbox::write(program.parent_path() / "config.json",
                   R"({"projects":[{"id":"cyber","server":{"password":"hunter2"},)"
                   R"("launch":{"args":["--pass={password}"]}},{"id":"second"}]})");
    ASSERT_EQ(run(program, {"--selftest"}).exitCode, 0);
    Json report = Json::parse(selftest());
    std::vector<std::string> keys;
    for (const auto& [key, value] : report.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "projects", "update"}));
    ASSERT_EQ(report["projects"].size(), 2u);
    EXPECT_EQ(report["projects"][0]["id"], "cyber");
    EXPECT_EQ(report["projects"][1]["id"], "second");
    EXPECT_EQ(selftest().find("hunter2"), std::string::npos);
    EXPECT_NE(log().find("launcher 1.0.74 selftest, exe "), std::string::npos);

    ASSERT_EQ(run(program, {"--selftest"}, {"VANTOREL_SELFTEST_LAUNCH=1"}).exitCode, 0);
    report = Json::parse(selftest());
    keys.clear();
    for (const auto& [key, value] : report.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "projects", "update", "config", "settings", "readiness",
                                              "profile", "updateInstall", "launch"}));
}

// The UI test runs in the real page through the real channel and ends the launcher with 0.
TEST_F(LauncherProgram, TheMainWindowsUiTestReport) {
    fs::path report = sandbox.at("main-report.json");
    ChildResult result = run(kLauncher, {"--app"}, {"LAUNCHER_UITEST=" + sandbox.machine().Windows(report)});
    ASSERT_EQ(result.exitCode, 0) << story(result.output);
    Json seen = Json::parse(Sandbox::read(report));
    EXPECT_EQ(seen["title"], "Vantorel Vovezazid ER");
    EXPECT_EQ(seen["href"], "vantorel-app://localhost/renderer/index.html");
    EXPECT_EQ(seen["inner"].dump(), R"({"w":1280,"h":760})");
    EXPECT_EQ(seen["errors"], Json::array());
    EXPECT_FALSE(seen.contains("callError")) << seen["callError"];
    const Json& calls = seen["calls"];
    EXPECT_EQ(calls["config"]["version"], "1.0.74");
    EXPECT_EQ(calls["settings_get"]["lang"], "ru");
    for (const char* command : {"game_detect", "game_readiness", "game_running", "news", "profile", "update-progress",
                                "update_check", "game_launch"}) {
        EXPECT_TRUE(calls.contains(command)) << command;
    }
    EXPECT_TRUE(calls["news"].is_number());
    EXPECT_TRUE(calls["game_launch"].contains("ok"));
    EXPECT_EQ(seen["texts"].size(), 14u);
}

TEST_F(LauncherProgram, TheWizardsUiTestReport) {
    fs::path report = sandbox.at("wizard-report.json");
    fs::path setup = copy_as(sandbox, "VantorelSetup.exe");
    ChildResult result = run(setup, {}, {"LAUNCHER_UITEST=" + sandbox.machine().Windows(report)});
    ASSERT_EQ(result.exitCode, 0) << story(result.output);
    Json seen = Json::parse(Sandbox::read(report));
    EXPECT_EQ(seen["title"], "Vantorel Vovezazid ER Setup");
    EXPECT_EQ(seen["href"], "vantorel-app://localhost/installer/index.html");
    EXPECT_EQ(seen["inner"].dump(), R"({"w":860,"h":540})");
    EXPECT_FALSE(seen.contains("callError")) << seen["callError"];
    EXPECT_EQ(seen["calls"]["inst_info"]["mode"], "install");
    EXPECT_EQ(seen["calls"]["inst_info"]["version"], "1.0.74");
    EXPECT_EQ(seen["calls"]["inst_info"]["shot"], "");
    EXPECT_TRUE(seen["calls"]["inst_normalize"].contains("valid"));
    EXPECT_TRUE(seen["calls"]["inst_running"].is_number());
}

// In test mode there is no guard: a second launcher opens its own window.
TEST_F(LauncherProgram, InTestModeASecondLauncherRunsToo) {
    ChildProcess first(kLauncher.string(), {"--app"}, {"VANTOREL_TEST_ROOT=" + sandbox.root_text()});
    ASSERT_TRUE(TestSupport::AwaitWindow("Vantorel Vovezazid ER")) << story(first.OutputSoFar());
    fs::path report = sandbox.at("second-report.json");
    ChildResult second = run(kLauncher, {"--app"}, {"LAUNCHER_UITEST=" + sandbox.machine().Windows(report)});
    EXPECT_EQ(second.exitCode, 0) << story(second.output);
    EXPECT_EQ(Json::parse(Sandbox::read(report))["title"], "Vantorel Vovezazid ER");
    // The second's window goes once the X server has seen its program end.
    EXPECT_TRUE(Eventually([] { return TestSupport::FindWindows("Vantorel Vovezazid ER").size() == 1; }));
}

// Outside test mode, on a machine of its own: one launcher per user; a later start hands its
// arguments over and ends with 0, and SIGTERM ends the running one with 0.
TEST(LauncherSecondStart, ShowsTheRunningLauncherOrLaunchesThroughIt) {
    Win::TemporaryMachine machine;
    std::optional<std::string> roaming = Win::SHGetKnownFolderPath(Win::KnownFolder::RoamingAppData);
    ASSERT_TRUE(roaming);
    fs::path data = *Win::ToHostPath(*roaming + "\\Vantorel Vovezazid ER");
    fs::create_directories(data);
    std::vector<std::string> environment{"VANTOREL_MACHINE_ROOT=" + machine.Root().string()};
    auto log = [&] { return Sandbox::read(data / "launcher.log"); };

    ChildProcess first(kLauncher.string(), {"--app", "--hidden"}, environment);
    // The machine's folders go with the test: a failed start shows here why.
    auto story = [&] { return first.OutputSoFar() + "\nlauncher.log:\n" + log(); };
    std::optional<std::string> window = TestSupport::AwaitWindow("Vantorel Vovezazid ER");
    ASSERT_TRUE(window) << story();
    ASSERT_TRUE(Eventually([&] { return log().find("started, packaged true") != std::string::npos; })) << story();

    ChildResult autolaunch = TestSupport::RunProgram(kLauncher.string(), {"--app", "--autolaunch"}, environment);
    EXPECT_EQ(autolaunch.exitCode, 0) << autolaunch.output << story();
    EXPECT_TRUE(Eventually([&] { return log().find("autolaunch {") != std::string::npos; })) << log();
    EXPECT_FALSE(TestSupport::OnScreen(*window));
    EXPECT_EQ(TestSupport::FindWindows("Vantorel Vovezazid ER").size(), 1u);

    ChildResult second = TestSupport::RunProgram(kLauncher.string(), {"--app"}, environment);
    EXPECT_EQ(second.exitCode, 0) << second.output << story();
    EXPECT_TRUE(Eventually([&] { return TestSupport::OnScreen(*window); })) << story();
    EXPECT_TRUE(Eventually([&] { return TestSupport::FocusedWindow() == *window; }));
    EXPECT_EQ(TestSupport::FindWindows("Vantorel Vovezazid ER").size(), 1u);

    first.Signal(SIGTERM);
    ChildResult ended = first.Wait();
    EXPECT_EQ(ended.exitCode, 0) << ended.output << "\nlauncher.log:\n" << log();
    EXPECT_NE(log().find("launcher quitting"), std::string::npos) << log();
}

}  // namespace
