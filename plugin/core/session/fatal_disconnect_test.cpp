/*
 * Checks the disconnect texts, the exit record on disk and the whole path from a fatal reason to
 * the end of the process. The session tests drive GameTick with chosen frame times, so the login
 * limit and the retry period pass without waiting, while the watchdog sleeps on real time and gets
 * a shortened delay where its result matters. Message boxes and process ends are recorded instead
 * of carried out, so the code after them runs on and can be checked for a second box or exit.
 */
#include "plugin/core/session/fatal_disconnect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "plugin/core/session/session_test_fixture.h"

namespace {

using Vantorel::Testing::SessionTest;
namespace fs = std::filesystem;

TEST(DisconnectBoxTextTest, NamesTheReason) {
    EXPECT_EQ(Vantorel::DisconnectBoxText("@noconn"), "Нет связи с сервером.");
    EXPECT_EQ(Vantorel::DisconnectBoxText("@version"), "Версия игры устарела, перезапустите через лаунчер Vantorel.");
    for (const char* reason : {"@lost", "@auth", "@full", "@anything"}) {
        EXPECT_EQ(Vantorel::DisconnectBoxText(reason), "Соединение с сервером разорвано.") << reason;
    }
    EXPECT_EQ(Vantorel::DisconnectBoxText("Вы забанены до 5 мая"), "Вы забанены до 5 мая");
}

class LastExitTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("last-exit-" + std::to_string(::getpid()));
        // Clears what a crashed run with the same process id may have left.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Read() {
        // Binary mode, because text mode on Windows would turn line ends around and hide a
        // difference in the bytes.
        std::ifstream in(folder_ / "last_exit.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder_;
};

TEST_F(LastExitTest, HoldsExactlyTheReasonsBytes) {
    // The empty reason comes after a longer one, so it passes only if the old record is emptied.
    for (std::string reason : {"@noconn", "Кик: читы", "", "two\nlines"}) {
        Vantorel::WriteLastExitTo(Win::ToWindowsPath(folder_), reason);
        EXPECT_EQ(Read(), reason);
    }
    // A longer record before is replaced, not overwritten in part.
    Vantorel::WriteLastExitTo(Win::ToWindowsPath(folder_), "a much longer reason than the next");
    Vantorel::WriteLastExitTo(Win::ToWindowsPath(folder_), "@lost");
    EXPECT_EQ(Read(), "@lost");
}

TEST_F(LastExitTest, AMissingFolderGetsNothing) {
    fs::path missing = folder_ / "red4ext" / "plugins" / "VantorelMP";
    Vantorel::WriteLastExitTo(Win::ToWindowsPath(missing), "@lost");
    // The folder itself must still be absent: the writer does not create it.
    EXPECT_FALSE(fs::exists(missing));
}

class FatalTest : public SessionTest {
protected:
    // Waits until the process end was asked for; a watchdog sleeps on real time.
    bool WaitForExit() {
        // Gives up after 200 waits of 50 ms, about 10 s, so a watchdog that never fires fails the
        // test instead of hanging it.
        for (int i = 0; i < 200 && Exits().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !Exits().empty();
    }

    // Tests compare this with a count taken at their start, so boxes recorded earlier do not
    // matter.
    size_t BoxesShown() { return Win::RecordedMessageBoxes().size(); }

    // Times of OnFatalDisconnect calls, in ticks of 0.5 s after the fatal disconnect.
    std::vector<int> AskedInTicks(int ticks) {
        std::vector<int> asked;
        for (int tick = 1; tick <= ticks; ++tick) {
            uint64_t before = scripts_.Calls("OnFatalDisconnect");
            System().GameTick(0.5f);
            if (scripts_.Calls("OnFatalDisconnect") > before) asked.push_back(tick);
        }
        return asked;
    }
};

TEST_F(FatalTest, NoLoginWithinThirtySecondsIsNoConnection) {
    Connect();
    // 59 ticks of 0.5 s make 29.5 s, just under the limit; the next tick reaches 30 s, and the
    // limit itself already counts.
    for (int frame = 0; frame < 59; ++frame) System().GameTick(0.5f);
    EXPECT_FALSE(System().fatal.fatal);
    System().GameTick(0.5f);
    EXPECT_EQ(System().fatal.reason, "@noconn");
    EXPECT_TRUE(Logged("Fatal disconnect: @noconn"));
    EXPECT_TRUE(Logged("Fatal watchdog armed (3 s)"));
    EXPECT_EQ(scripts_.Calls("OnFatalDisconnect"), 0u);
    System().GameTick(0.1f);  // the scripts are asked in the next tick
    ASSERT_EQ(scripts_.Calls("OnFatalDisconnect"), 1u);
    EXPECT_EQ(scripts_.CallsOf("OnFatalDisconnect")[0].text, "@noconn");
}

TEST_F(FatalTest, TheScriptsAreAskedEveryTwoSecondsAndTheFirstReasonStays) {
    Connect();
    System().FatalDisconnect("@auth");
    System().FatalDisconnect("@lost");
    EXPECT_EQ(System().fatal.reason, "@auth");
    // The countdown starts at 0, so tick 1 asks and sets it to 2 s; ticks 2 to 5 take off 0.5 s
    // each, and tick 5 asks again.
    EXPECT_EQ(AskedInTicks(9), (std::vector<int>{1, 5, 9}));
}

TEST_F(FatalTest, AnOpenScreenMeansNoBox) {
    System().fatal.watchdogDelay = std::chrono::milliseconds(100);
    size_t boxes = BoxesShown();
    Connect();
    System().FatalDisconnect("@lost");
    System().GameTick(0.1f);
    EXPECT_TRUE(System().fatal.screenShown->load());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the watchdog has looked
    // Ten more seconds of frame time bring further asks, all answered with true, so no run of
    // false answers builds up.
    AskedInTicks(20);
    EXPECT_EQ(BoxesShown(), boxes);
    EXPECT_TRUE(Exits().empty());
}

TEST_F(FatalTest, FourFalseAnswersShowTheBoxOnce) {
    scripts_.SetFatalScreenAnswer(false);
    size_t boxes = BoxesShown();
    Connect();
    System().FatalDisconnect("@full");
    // Thirteen ticks take almost no real time, so the box comes from the fourth false answer and
    // not from the watchdog.
    EXPECT_EQ(AskedInTicks(13), (std::vector<int>{1, 5, 9, 13}));
    ASSERT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(Win::RecordedMessageBoxes().back().text, "Соединение с сервером разорвано.");
    EXPECT_EQ(Win::RecordedMessageBoxes().back().caption, "Vantorel RP");
    EXPECT_EQ(Exits(), (std::vector<uint32_t>{0}));
    AskedInTicks(8);  // further false answers find the box shown
    EXPECT_EQ(BoxesShown(), boxes + 1);
}

TEST_F(FatalTest, TheWatchdogShowsTheBoxWhenNoScreenCameAndTheFourthAnswerDoesNotAgain) {
    scripts_.SetFatalScreenAnswer(false);
    System().fatal.watchdogDelay = std::chrono::milliseconds(50);
    size_t boxes = BoxesShown();
    Connect();
    System().FatalDisconnect("@noconn");
    ASSERT_TRUE(WaitForExit());
    EXPECT_TRUE(Logged("Fatal screen not shown in 3 s, native box"));
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(Win::RecordedMessageBoxes().back().text, "Нет связи с сервером.");
    // Four more false answers call Show again on the box the watchdog has used, and it must return
    // without a box or an exit.
    AskedInTicks(13);
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(Exits().size(), 1u);
}

TEST_F(FatalTest, QuitGameEndsTheProcessWithCodeZero) {
    Connect();
    System().FatalDisconnect("@version");
    System().QuitGame();
    EXPECT_EQ(Exits(), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(Logged("Closing the game after a disconnect"));
}

}  // namespace
