#include <gtest/gtest.h>

#include <thread>

#include "launcher/app/command_fixture.h"
#include "launcher/app/launcher_state.h"
#include "platform/win/clock.h"
#include "platform/win/shell_open.h"

namespace {

using testing_support::CommandTest;
using testing_support::Sandbox;
using util::Json;

class InlineCommands : public CommandTest {
protected:
    // A second window beside "main" shows whether a command acts on its caller or on the wrong
    // window.
    InlineCommands() { open_window("installer"); }

    // Settles first, so that requests already made have been carried out when the list is read.
    std::vector<std::string> operations(const std::string& label) {
        app.settle();
        return app.fake_window(label)->operations();
    }
};

TEST_F(InlineCommands, OnlyWebAndSteamAddressesAreOpened) {
    const char* opened[] = {"http://x", "https://vantorel.invalid/a?b=c", "steam://run/1091500"};
    const char* ignored[] = {"HTTP://x", "http:/", "https:/x", "file:///etc/passwd", "javascript:alert(1)", "",
                             " http://x", "steam:/x"};
    for (const char* address : opened) {
        EXPECT_EQ(value("open_url", Json{{"url", address}}.dump()), nullptr);
    }
    for (const char* address : ignored) {
        EXPECT_EQ(value("open_url", Json{{"url", address}}.dump()), nullptr);
    }
    EXPECT_EQ(value("open_url"), nullptr);
    // Comparing the whole record also proves that no ignored address got through.
    EXPECT_EQ(Win::RecordedShellOpens(), std::vector<std::string>(std::begin(opened), std::end(opened)));
}

TEST_F(InlineCommands, WindowControlActsOnTheCallingWindow) {
    value("win_ctl", R"({"a":"min"})", "installer");
    value("win_ctl", R"({"a":"max"})", "installer");
    // The second "max" undoes the first, so the win_toggle_max after it maximises again.
    value("win_ctl", R"({"a":"max"})", "installer");
    value("win_toggle_max", "{}", "installer");
    value("win_drag", "{}", "installer");
    // An unknown action and a missing one match no branch and add nothing to the five operations.
    value("win_ctl", R"({"a":"resize"})", "installer");
    value("win_ctl", "{}", "installer");
    EXPECT_EQ(operations("installer"),
              (std::vector<std::string>{"minimize", "maximize", "unmaximize", "maximize", "drag"}));
    EXPECT_TRUE(operations("main").empty());

    value("win_ctl", R"({"a":"close"})", "installer");
    EXPECT_EQ(operations("installer").back(), "closed");
    EXPECT_FALSE(app.exit_code());  // the main window is still open
}

TEST_F(InlineCommands, AWindowThatCannotBeMaximisedIsLeftAsItIs) {
    app.run_on_main([&] { app.fake_window("main")->set_maximizable(false); });
    // Both commands go through toggle_maximize, so the window's refusal has to hold for both.
    value("win_ctl", R"({"a":"max"})");
    value("win_toggle_max");
    EXPECT_TRUE(operations("main").empty());
}

TEST_F(InlineCommands, TheWizardMinimisesOrEnds) {
    value("inst_win", R"({"a":"min"})", "installer");
    EXPECT_EQ(operations("installer"), std::vector<std::string>{"minimize"});
    EXPECT_FALSE(app.exit_code());
    for (const char* args : {R"({"a":"close"})", R"({"a":""})", "{}"}) {
        // A fresh application for each case, since an exit code left by one case would make the
        // next pass unearned.
        WebView::FakeApplication wizard;
        wizard.set_command_handler([&](WebView::Invocation& invocation) {
            return app::invoke_handler(wizard, invocation);
        });
        ASSERT_TRUE(wizard.invoke_json("installer", "inst_win", args)->wait());
        wizard.settle();
        EXPECT_EQ(wizard.exit_code(), 0) << args;
    }
}

TEST_F(InlineCommands, CancelReachesThePendingLogin) {
    EXPECT_EQ(value("auth_cancel"), nullptr);
    EXPECT_EQ(services.calls_of("auth_cancel").size(), 1u);
}

TEST_F(InlineCommands, TheUiTestReportIsWrittenInTestModeOnly) {
    std::filesystem::path report = sandbox.at("report.json");
    setenv("LAUNCHER_UITEST", sandbox.machine().Windows(report).c_str(), 1);
    std::string root = sandbox.root_text();

    // Without a test root the command returns before it looks at LAUNCHER_UITEST, so it neither
    // writes nor exits.
    unsetenv("VANTOREL_TEST_ROOT");
    EXPECT_EQ(value("uitest_report", R"({"data":{"a":1}})"), nullptr);
    app.settle();
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_FALSE(app.exit_code());

    setenv("VANTOREL_TEST_ROOT", root.c_str(), 1);
    EXPECT_EQ(value("uitest_report", R"({"data":{"b":[1,"x"],"a":1}})"), nullptr);
    app.settle();
    // The keys stay in the order the page sent them, "b" before "a", with an indent of two.
    EXPECT_EQ(Sandbox::read(report), "{\n  \"b\": [\n    1,\n    \"x\"\n  ],\n  \"a\": 1\n}");
    EXPECT_EQ(app.exit_code(), 0);
    unsetenv("LAUNCHER_UITEST");
}

// The installed launcher starts, then the wizard ends 300 ms later on the launcher's clock, so
// that its page still gets the answer; the end goes through the installed shell, which is none
// once the application is gone.
TEST_F(InlineCommands, LaunchStartsTheInstalledProgramThenEnds) {
    app::LastInstall::instance().store({"C:\\P\\V\\V.exe", "C:\\P\\V"});
    Win::DriveSteadyClock();
    EXPECT_EQ(value("inst_launch", "{}", "installer"), nullptr);
    EXPECT_EQ(services.calls_of("start_app"), std::vector<std::string>{"C:\\P\\V\\V.exe | C:\\P\\V"});
    // The exit thread is detached and cannot be joined, so wait until it sleeps on the driven
    // clock; time advanced earlier would not count towards its delay. The bound keeps a thread
    // that never sleeps from hanging the test.
    for (int spin = 0; Win::ClockSleeperCount() == 0 && spin < 1000000; ++spin) {
        std::this_thread::yield();
    }
    ASSERT_EQ(Win::ClockSleeperCount(), 1u);
    auto exits = [&] {
        std::vector<int> codes;
        for (const app::ShellCall& made : recording.calls()) {
            if (made.kind == app::ShellCall::Kind::Exit) codes.push_back(made.code);
        }
        return codes;
    };
    // The clock moves in nanoseconds: 299 ms is one short of the delay, and the 1 ms added below
    // completes the 300.
    Win::AdvanceSteadyClock(299'000'000);
    app.settle();
    EXPECT_TRUE(exits().empty());
    Win::AdvanceSteadyClock(1'000'000);
    for (int spin = 0; exits().empty() && spin < 1000000; ++spin) {
        std::this_thread::yield();
    }
    EXPECT_EQ(exits(), std::vector<int>{0});
    Win::ReleaseSteadyClock();
}

}  // namespace
