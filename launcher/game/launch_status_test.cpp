/*
 * Feeds fractions to the progress callback and compares the newest recorded event with the
 * expected line, rounding at both ends included.
 */
#include "launcher/game/launch_status.h"

#include <gtest/gtest.h>

#include "launcher/app/recording_shell.h"

namespace {

TEST(LaunchStatusTest, DownloadProgressInWholePercent) {
    struct Case {
        double fraction;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "Загрузка интерфейса 0%"},   {0.126, "Загрузка интерфейса 13%"}, {0.004, "Загрузка интерфейса 0%"},
        {0.995, "Загрузка интерфейса 100%"}, {1.0, "Загрузка интерфейса 100%"},
    };
    app::RecordingShell shell;
    // Declared after the shell, so it is destroyed first and never refers to a dead one.
    app::ShellInstallation installed(shell);
    for (const Case& c : cases) {
        app::interface_progress_status(c.fraction);
        EXPECT_EQ(shell.payloads("launch-status").back(), c.text) << c.fraction;
    }
}

}  // namespace
