// The HUD page's chat across processes: the stand-in game in real time with the browser, the
// bundle's page and scripts, logged in to the game server, which plays a character from the login
// and sends chat lines. The lines reach the page once it is linked; the Enter key opens the page
// chat, the typed line goes to the server once, and the release of the Enter that sent it opens no
// chat again, neither on the page nor in ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/json_lines.h"
#include "tests/support/session_game.h"

namespace ChatHudProcess {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kEnter = 13;
constexpr int kEscape = 27;
const std::string kSent = "CMD|/say привет";
const std::string kLineOnThePage = "[chat] chat line say #5, body 3 bytes, to the page yes";

// The same line every 4 s from 6 s to 58 s after the login: the early ones may come before the
// page is linked and go to ink.
std::vector<std::pair<double, std::string>> ChatLines() {
    std::vector<std::pair<double, std::string>> lines;
    for (double at = 6; at <= 58; at += 4)
        lines.emplace_back(at, "CHAT|5|say|12|0|0|0||Ann|||||abc");
    return lines;
}

std::string KeyAt(int frame, int vk, bool down) {
    return json{{"at", frame}, {"key", {{"vk", vk}, {"down", down}}}}.dump() + "\n";
}

// Frames from the login at 60 a second. The login is answered 15 s after it arrives, so the page
// has loaded by then, and the first press comes 30 s later, when the page is linked. Enter opens
// the page chat, "привет" is typed a character at a time from 2 s later (the page focuses its input
// by then), Enter sends it and its release comes a third of a second later, once the page gave the
// keyboard back. Then Enter opens the chat again and Escape closes it 3 s later, which shows that
// the release before opened nothing: had it opened the chat, that Enter would have found it open
// and closed it empty.
std::string PlayerEvents() {
    std::string events = KeyAt(1800, kEnter, true) + KeyAt(1806, kEnter, false);
    int frame = 1920;
    for (const char* character : {"п", "р", "и", "в", "е", "т"}) {
        events += json{{"at", frame}, {"char", character}}.dump() + "\n";
        frame += 6;
    }
    events += KeyAt(2010, kEnter, true) + KeyAt(2030, kEnter, false);
    events += KeyAt(2310, kEnter, true) + KeyAt(2316, kEnter, false);
    events += KeyAt(2490, kEscape, true) + KeyAt(2496, kEscape, false);
    return events;
}

// The bridge's openings and closings of the page chat in the output, in order: "open" or the
// closing's reason.
std::vector<std::string> PageChatSteps(const std::string& output) {
    std::vector<std::string> steps;
    const std::string open = "[hud] chat open, ", closed = "[hud] chat closed: ";
    for (size_t at = output.find("[hud] chat "); at != std::string::npos;
         at = output.find("[hud] chat ", at + 1)) {
        if (output.compare(at, open.size(), open) == 0)
            steps.push_back("open");
        if (output.compare(at, closed.size(), closed) != 0)
            continue;
        size_t from = at + closed.size();
        steps.push_back(output.substr(from, output.find('\n', from) - from));
    }
    return steps;
}

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

class PageChatSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists("/usr/bin/chromium"))
            return;
        server_ = std::make_unique<TestSupport::ScriptedServer>(
            "chathud_page.jsonl", TestSupport::TextScript("CharacterText", ChatLines()),
            std::vector<std::string>{"--login-delay", "15"});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundleWithPages(game, "ChatHudTests", VANTOREL_UI_DIR);
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running = TestSupport::StartWithBrowser(
            game, PlayerEvents(), *server_, "tok-chathud", {"--engine-calls", calls.string()});
        // The game's output can lag behind what reached the server: the wait asks for both the
        // line at the server and the second closing in the output.
        TestSupport::StoppedGame stopped = TestSupport::StopWhen(
            *running,
            [&running] {
                std::vector<std::string> steps = PageChatSteps(running->OutputSoFar());
                return steps.size() >= 4 &&
                       Count(TestSupport::ReceivedCharacterTexts(*server_), kSent) > 0;
            },
            std::chrono::seconds(300));
        finished_ = stopped.reached;
        result_ = stopped.result;
        received_ = TestSupport::ReceivedCharacterTexts(*server_);
        calls_ = TestSupport::ReadJsonLines(calls);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium is not installed";
        ASSERT_TRUE(finished_) << result_.output;
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool finished_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<std::string> received_;
    static inline std::vector<json> calls_;
};

TEST_F(PageChatSession, AServerChatLineGoesToTheLinkedPage) {
    EXPECT_NE(result_.output.find(kLineOnThePage), std::string::npos) << result_.output;
}

TEST_F(PageChatSession, EnterOpensThePageChatAndTheTypedLineReachesTheServerOnce) {
    EXPECT_NE(result_.output.find("[webui] js: hud chat open, input focused "), std::string::npos)
        << result_.output;
    EXPECT_EQ(Count(received_, kSent), 1u);
    std::vector<std::string> commands;
    std::copy_if(received_.begin(), received_.end(), std::back_inserter(commands),
                 [](const std::string& text) { return text.starts_with("CMD|"); });
    EXPECT_EQ(commands, std::vector<std::string>{kSent})
        << "a part of the line or an empty one went out as well";
}

TEST_F(PageChatSession, TheReleaseOfTheSendingEnterOpensNoChat) {
    EXPECT_EQ(PageChatSteps(result_.output),
              (std::vector<std::string>{"open", "sent", "open", "esc"}))
        << result_.output;
    // The ink box, had it opened, would have given its input this hint
    // (HubTextInput.SetDefaultText) and drawn its history's hint: neither text reached the engine.
    auto inkBox = std::find_if(calls_.begin(), calls_.end(), [](const json& call) {
        std::string arguments = call["args"].dump();
        return arguments.find("Сообщение или /команда, /help") != std::string::npos ||
               arguments.find("КЛИК ПО СТРОКЕ: ОТВЕТИТЬ") != std::string::npos;
    });
    EXPECT_EQ(inkBox, calls_.end()) << inkBox->dump();
    EXPECT_FALSE(calls_.empty()) << "the game kept no native calls";
}

}  // namespace
}  // namespace ChatHudProcess
