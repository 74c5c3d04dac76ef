/*
 * Checks the branding on windows the tests create themselves and read back through DescribeWindow.
 * The window search and the branding pass are called directly; the thread is tested on a driven
 * clock that moves only when a test advances it. The number of sleepers on that clock tells a test
 * where the thread is: one means it waits in a pause, none after a stop or the last look means it
 * has ended. A test therefore waits for the sleeper before it changes a title or moves the clock.
 */
#include "plugin/core/features/window_branding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/command_line.h"
#include "platform/win/modules.h"
#include "platform/win/paths.h"
#include "platform/win/text.h"
#include "plugin/core/base/log.h"
#include "tests/support/eventually.h"

namespace Vantorel {
namespace {

namespace fs = std::filesystem;

// The driven clock counts in nanoseconds.
constexpr int64_t kSecond = 1'000'000'000;

// The game runs with a session token, so the plug-in is active.
class ActiveGame : public testing::Environment {
public:
    // Without the token StartBrandingThread returns at once, and the thread tests would wait for a
    // sleeper that never comes.
    void SetUp() override { Win::SetCommandLine("\"Z:\\g\\bin\\x64\\Cyberpunk2077.exe\" --vantorel-token=abc"); }
};
// The initialiser registers the environment before main runs. GoogleTest owns the object from then
// on, so it is not deleted here.
const testing::Environment* const activeGame = testing::AddGlobalTestEnvironment(new ActiveGame);

using TestSupport::Eventually;

std::u16string TitleOf(Win::HWND window) { return Win::DescribeWindow(window)->title; }

class WindowBranding : public testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([this](Log::Level, std::string_view line) {
            // The sink is also called on the branding thread, when that thread applies the
            // branding, so the lines need a lock.
            std::lock_guard lock(linesMutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The thread goes first: it still uses the windows, the clock and the sink, and the sink
        // refers to this fixture.
        StopBrandingThread();
        Win::ReleaseSteadyClock();
        Log::SetSink({});
        for (Win::HWND window : windows_) Win::DestroyWindow(window);
    }

    Win::HWND Window(const char16_t* className, uint32_t style, Win::HWND owner = nullptr) {
        // Every window starts with a title other than the branded one, so a changed title shows
        // that branding ran, and is noted for TearDown to destroy.
        windows_.push_back(Win::CreateWindowExW(0, className, u"Cyberpunk 2077 (C) 2020 by CD Projekt RED", style, owner));
        return windows_.back();
    }

    std::vector<std::string> Lines() {
        std::lock_guard lock(linesMutex_);
        return lines_;
    }

    // Once this holds, the branding thread has done what the last move of the clock asked for.
    static bool Sleeping() {
        // The branding thread is the only one that sleeps on the driven clock in these tests, so a
        // count of one means that it is in its pause.
        return Eventually([] { return Win::ClockSleeperCount() == 1; });
    }

    // Moves the driven clock on by whole seconds, each once the branding thread sleeps again.
    static void PlaySeconds(int seconds) {
        // The seconds are played one by one because a single long jump would end only the pause in
        // progress: 30 seconds at once would give one look, not 30.
        for (int i = 0; i < seconds; ++i) {
            ASSERT_TRUE(Sleeping()) << "at second " << i;
            // After the last step the thread may still be at work, so a caller must wait for the
            // sleeper or for the expected title before going on.
            Win::AdvanceSteadyClock(kSecond);
        }
    }

    std::vector<Win::HWND> windows_;
    std::mutex linesMutex_;
    std::vector<std::string> lines_;
};

// Each decoy fails one condition: a wrong class, not visible, owned by another window, and a class
// name one character too long. Only when a window meets them all is one found.
TEST_F(WindowBranding, TheGameWindowIsTheVisibleUnownedViewport) {
    Window(u"ConsoleWindowClass", Win::WS_VISIBLE);
    Window(u"W2ViewportClass", 0);
    Win::HWND owner = Window(u"Owner", 0);
    Window(u"W2ViewportClass", Win::WS_VISIBLE, owner);
    Window(u"W2ViewportClassX", Win::WS_VISIBLE);
    EXPECT_EQ(FindGameWindow(), nullptr);
    Win::HWND game = Window(u"W2ViewportClass", Win::WS_VISIBLE);
    EXPECT_EQ(FindGameWindow(), game);
}

TEST_F(WindowBranding, APassSetsTitleIconsAndTaskbarIdentity) {
    fs::path icon = fs::temp_directory_path() / ("vantorel-brand-" + std::to_string(::getpid()) + ".ico");
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    std::ofstream(icon, std::ios::binary) << std::string("\0\0\1\0\1\0", 6) << "image";
    std::string iconFile = Win::ToWindowsPath(icon);
    Win::HWND game = Window(u"W2ViewportClass", Win::WS_VISIBLE);

    ApplyWindowBranding(game, iconFile);
    // The icon has been loaded by now, so the file can go before the checks, and a failed ASSERT
    // leaves no file behind.
    fs::remove(icon);

    Win::WindowDescription state = *Win::DescribeWindow(game);
    EXPECT_EQ(state.title, u"Vovezazid ER | Vantorel");
    ASSERT_TRUE(state.bigIcon && state.smallIcon);
    EXPECT_EQ(state.bigIcon->file, iconFile);
    // The two icons come from the same file but are loaded at the system's sizes for big and small
    // icons, here 32 and 16.
    EXPECT_EQ(state.bigIcon->width, 32);
    EXPECT_EQ(state.smallIcon->width, 16);
    std::u16string relaunch = u"\"";
    relaunch.append(Win::Widen(Win::GetModuleFileName(nullptr))).append(u"\"");
    std::map<std::string, std::u16string> expected{
        {"System.AppUserModel.ID", u"Vantorel.VovezazidER"},
        {"System.AppUserModel.RelaunchDisplayNameResource", u"Vovezazid ER | Vantorel"},
        {"System.AppUserModel.RelaunchIconResource", Win::Widen(iconFile)},
        {"System.AppUserModel.RelaunchCommand", relaunch},
    };
    EXPECT_EQ(state.properties, expected);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Window branding applied (icon loaded)"}));
}

// A file that cannot be loaded costs only the icons: no icon message is sent to the window, while
// title and shell properties are set as usual.
TEST_F(WindowBranding, AMissingIconLeavesTheGamesIcons) {
    Win::HWND game = Window(u"W2ViewportClass", Win::WS_VISIBLE);
    ApplyWindowBranding(game, "Z:\\no\\such\\vantorel.ico");
    Win::WindowDescription state = *Win::DescribeWindow(game);
    EXPECT_EQ(state.title, u"Vovezazid ER | Vantorel");
    EXPECT_FALSE(state.bigIcon);
    EXPECT_FALSE(state.smallIcon);
    EXPECT_EQ(state.properties.at("System.AppUserModel.ID"), u"Vantorel.VovezazidER");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Window branding applied (icon missing)"}));
}

TEST_F(WindowBranding, RestoresATitleChangedWithinTwoMinutesAndKeepsOneChangedLater) {
    Win::DriveSteadyClock();
    Win::HWND game = Window(u"W2ViewportClass", Win::WS_VISIBLE);
    StartBrandingThread();
    ASSERT_TRUE(Eventually([&] { return TitleOf(game) == kBrandedTitle; }));

    PlaySeconds(29);
    // Waits until the 29th look is over. A title changed earlier could be put back by that look,
    // and the test would not show that the 30th does it.
    ASSERT_TRUE(Sleeping());
    Win::SetWindowTextW(game, u"Cyberpunk 2077");
    PlaySeconds(1);  // 30 s
    EXPECT_TRUE(Eventually([&] { return TitleOf(game) == kBrandedTitle; }));

    PlaySeconds(89);  // 119 s: still watching
    ASSERT_TRUE(Sleeping());
    Win::SetWindowTextW(game, u"Cyberpunk 2077");
    PlaySeconds(1);  // the 120th look puts it back, and is the last
    EXPECT_TRUE(Eventually([&] { return TitleOf(game) == kBrandedTitle; }));

    Win::SetWindowTextW(game, u"Cyberpunk 2077");
    // Nobody should be waiting on the clock any more, so this step wakes no one, and the title set
    // above stays.
    Win::AdvanceSteadyClock(5 * kSecond);  // 125 s
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time a thread still watching would have had
    EXPECT_EQ(Win::ClockSleeperCount(), 0u);
    EXPECT_EQ(TitleOf(game), u"Cyberpunk 2077");
}

TEST_F(WindowBranding, SearchesEveryHalfSecondUntilTheWindowAppears) {
    Win::DriveSteadyClock();
    StartBrandingThread();
    // The first search must have failed before the window exists; otherwise the thread could find
    // it at once and the half second would go untested.
    ASSERT_TRUE(Eventually([] { return Win::ClockSleeperCount() == 1; }));
    Win::HWND game = Window(u"W2ViewportClass", Win::WS_VISIBLE);
    // One nanosecond short of the 500 ms pause: the thread still sleeps and the title is
    // untouched. The single nanosecond below completes the pause and starts the next search.
    Win::AdvanceSteadyClock(kSecond / 2 - 1);
    EXPECT_EQ(Win::ClockSleeperCount(), 1u);
    EXPECT_NE(TitleOf(game), kBrandedTitle);
    Win::AdvanceSteadyClock(1);
    EXPECT_TRUE(Eventually([&] { return TitleOf(game) == kBrandedTitle; }));
}

// The clock stands still: the thread can only end because unloading wakes it.
TEST_F(WindowBranding, UnloadEndsTheThreadAtOnceWhileSearchingOrWatching) {
    Win::DriveSteadyClock();
    // The second round starts a thread after a stop, so it also shows that the earlier stop
    // request is cleared.
    for (bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "watching" : "searching");
        // The window exists before the thread starts, so the first search finds it, and the pause
        // awaited below is the watch's.
        if (withWindow) Window(u"W2ViewportClass", Win::WS_VISIBLE);
        StartBrandingThread();
        ASSERT_TRUE(Eventually([] { return Win::ClockSleeperCount() == 1; }));
        // The stop runs on another thread so that the test can limit how long it waits for the
        // join, in real time, as the driven clock stands still.
        auto stopped = std::async(std::launch::async, &StopBrandingThread);
        ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(Win::ClockSleeperCount(), 0u);
    }
}

}  // namespace
}  // namespace Vantorel
