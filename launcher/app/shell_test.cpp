/*
 * Checks the shell's free functions against a recording shell that each test installs for a scope.
 * A call goes from the free function through the installed pointer to the recorder, and the test
 * reads back the kind, order and payload of what arrived. The installed pointer and the flags
 * belong to the whole process, so the recorder is declared before the guard: the guard is
 * destroyed first and removes the pointer while the recorder still exists.
 */
#include "launcher/app/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "launcher/app/recording_shell.h"

namespace app {
namespace {

TEST(Shell, EveryCallIsDroppedWhileNoShellIsInstalled) {
    RecordingShell recorder;
    emit("update-progress", 0.5);
    ensure_tray();
    show_main_window();
    exit_application(0);
    EXPECT_FALSE(has_application());
    EXPECT_FALSE(has_main_window());

    // Installing comes after the calls so that the empty record also shows that dropped calls are
    // not queued and replayed.
    ShellInstallation installed(recorder);
    EXPECT_TRUE(has_application());
    EXPECT_TRUE(recorder.calls().empty());
}

TEST(Shell, ForwardsEveryCallInOrder) {
    RecordingShell recorder;
    ShellInstallation installed(recorder);
    emit("launch-status", "Запуск");
    ensure_tray();
    show_main_window();
    exit_application(3);

    std::vector<ShellCall> calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, ShellCall::Kind::Event);
    EXPECT_EQ(calls[0].event, "launch-status");
    EXPECT_EQ(calls[0].payload, "Запуск");
    EXPECT_EQ(calls[1].kind, ShellCall::Kind::Tray);
    EXPECT_EQ(calls[2].kind, ShellCall::Kind::ShowMainWindow);
    EXPECT_EQ(calls[3].kind, ShellCall::Kind::Exit);
    EXPECT_EQ(calls[3].code, 3);
}

TEST(Shell, InstallerProgressCarriesFractionAndText) {
    RecordingShell recorder;
    ShellInstallation installed(recorder);
    inst_progress_callback(0.25, "resources\\mod\\x");
    inst_progress_closure(0.4);
    // JSON has no number for NaN or infinity, so both arrive as null while the text is kept.
    emit_inst_progress(std::numeric_limits<double>::quiet_NaN(), "x");
    emit_inst_progress(std::numeric_limits<double>::infinity(), "");

    std::vector<util::Json> payloads = recorder.payloads("inst:progress");
    ASSERT_EQ(payloads.size(), 4u);
    EXPECT_EQ(payloads[0].dump(), R"([0.25,"resources\\mod\\x"])");
    EXPECT_EQ(payloads[1].dump(), R"([0.4,""])");
    EXPECT_EQ(payloads[2].dump(), R"([null,"x"])");
    EXPECT_EQ(payloads[3].dump(), R"([null,""])");
}

TEST(Shell, ShowingTheMainWindowClearsTheTrayFlagOnlyWhenThereIsOne) {
    RecordingShell recorder;
    ShellInstallation installed(recorder);
    recorder.set_main_window(false);
    // Without a main window the call returns before it clears the flag, so the value set here must
    // survive it.
    set_hidden_to_tray(true);
    show_main_window();
    EXPECT_TRUE(hidden_to_tray());
    EXPECT_TRUE(recorder.calls().empty());

    recorder.set_main_window(true);
    show_main_window();
    EXPECT_FALSE(hidden_to_tray());
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].kind, ShellCall::Kind::ShowMainWindow);
}

TEST(RecordingShell, PrintsEventAndExitLinesAndHandsTheExitOn) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // Starts at -1 so that an exit handler that never ran differs from one that got code 0.
    int exited_with = -1;
    RecordingShell recorder(out, [&](int code) { exited_with = code; });
    ShellInstallation installed(recorder);
    emit("update-progress", 0.01);
    emit("game-version-outdated", nullptr);
    ensure_tray();
    exit_application(0);

    // The recorder wrote to this same stream, so it is rewound before it is read. The tray call
    // has no line in the expected text.
    std::rewind(out);
    std::string printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        printed += buffer;
    }
    std::fclose(out);
    EXPECT_EQ(printed, "event update-progress 0.01\nevent game-version-outdated null\nexit 0\n");
    EXPECT_EQ(exited_with, 0);
}

}  // namespace
}  // namespace app
