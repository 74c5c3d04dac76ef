// The web interface in the stand-in game: the plug-in loads the browser runtime from its cef
// folder as the loader's game does, serves the built-in pages from its ui folder, and without a
// runtime the game runs on without an interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/webui/webui_process_support.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;
using WebUITesting::EverySecond;
using WebUITesting::GameArguments;
using WebUITesting::StopGame;

TEST(WebUIProcessTest, TheBuiltInPageIsServedThroughTheRuntimeInTheCefFolder) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    GameFolder game;
    fs::create_directories(game.PluginFolder() / "ui");
    std::ofstream(game.PluginFolder() / "ui" / "index.html") << "<!doctype html><title>in game</title>";
    std::unique_ptr<ChildProcess> running = game.Start({"--fps", "60", "--browser", "fake"}, GameArguments(server));
    ASSERT_TRUE(running->WaitForOutput("[webui] page loaded, status 200")) << running->Output();
    std::string output = StopGame(*running);
    EXPECT_EQ(TestSupport::MissingInOrder(output, {"[webui] CEF ready, page vantorel://ui/index.html, built-in",
                                                    "[webui] page loaded, status 200"}),
              "");
    // The overlay traces its first steps on the render thread beside the host's lines.
    std::vector<std::string> hostLines, overlayLines;
    for (const std::string& line : game.BootLog())
        (line.starts_with("overlay[") ? overlayLines : hostLines).push_back(line);
    EXPECT_TRUE(std::any_of(overlayLines.begin(), overlayLines.end(),
                            [](const std::string& line) { return line.find(" setup done ") != std::string::npos; }));
    EXPECT_THAT(hostLines, ::testing::ElementsAre("plugin load, active=1", "WebUI start",
                                                       "host thread, loading cef\\libcef.dll",
                                                       "libcef loaded, waiting for window",
                                                       "window found, installing Present hooks",
                                                       "hooks ok, attaching input",
                                                       "CefInitialize vantorel://ui/index.html", "CEF ready"));
    EXPECT_TRUE(fs::exists(game.PluginFolder() / "cef" / "libcef.dll"));
}

TEST(WebUIProcessTest, WithoutTheRuntimeTheGameRunsOnWithoutAnInterface) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    GameFolder game;
    std::unique_ptr<ChildProcess> running = game.Start({"--fps", "60"}, GameArguments(server));
    ASSERT_TRUE(running->WaitForOutput("[webui] cef\\libcef.dll not found, WebUI disabled")) << running->Output();
    StopGame(*running);
    EXPECT_FALSE(fs::exists(game.PluginFolder() / "cef"));
    std::vector<std::string> boot = game.BootLog();
    ASSERT_FALSE(boot.empty());
    EXPECT_EQ(boot.back(), "libcef.dll load failed 126");
}

// The server's line reaches the page's handler; the page's answer goes through the stand-in
// game's page pump back to the server; the server says it every second, and the first answer
// ends the test.
TEST(WebUIProcessTest, AServerEventReachesThePageAndItsAnswerReachesTheServer) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const fs::path script = GameServerProcess::WriteScript("webui-hello", EverySecond("UI|demo:hello|{\\\"n\\\":7}"));
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    fs::create_directories(game.PluginFolder() / "ui");
    std::ofstream(game.PluginFolder() / "ui" / "index.html") << "<!doctype html><script src=app.js></script>";
    std::ofstream(game.PluginFolder() / "ui" / "app.js")
        << "window.vantorel.on('demo:hello', (data) => {\n"
           "  window.vantorel.log('hello ' + data.n);\n"
           "  window.vantorel.send('srv:pong', {got: data.n});\n"
           "});\n";
    std::unique_ptr<ChildProcess> running =
        game.Start({"--fps", "60", "--browser", "chromium"}, GameArguments(server));
    ASSERT_TRUE(running->WaitForOutput("[webui] CEF ready, page vantorel://ui/index.html, built-in")) << running->Output();
    ASSERT_TRUE(running->WaitForOutput("[webui] page loaded, status 200", std::chrono::seconds(90))) << running->Output();
    auto answered = [&] {
        for (const nlohmann::json& line : server.Received(11)) {
            if (line["fields"].value("text", "") == "UI|pong|{\"got\":7}") return true;
        }
        return false;
    };
    ASSERT_TRUE(running->WaitForOutput("[webui] js: hello 7", std::chrono::seconds(60))) << running->Output();
    EXPECT_TRUE(TestSupport::Eventually(answered)) << running->Output();
    StopGame(*running);
}

// The scripted player's page lines go out as the page's own sends, through either backend: a log
// line, and a command that the page pump carries to the server. The page may load late, so the
// lines repeat every half second; the first of each that arrives is enough.
TEST(WebUIProcessTest, ThePlayersPageLinesAreSentAsThePageSendsThem) {
    for (const char* backend : {"fake", "chromium"}) {
        SCOPED_TRACE(backend);
        if (std::string(backend) == "chromium" && !fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
        GameServerProcess server({});
        ASSERT_TRUE(server.started());
        GameFolder game;
        fs::create_directories(game.PluginFolder() / "ui");
        std::ofstream(game.PluginFolder() / "ui" / "index.html") << "<!doctype html><title>in game</title>";
        fs::path events = game.Path() / "player_events.jsonl";
        {
            std::ofstream lines(events);
            for (int frame = 30; frame <= 30 * 150; frame += 30) {
                lines << "{\"at\": " << frame << ", \"page\": \"__log|from the player\"}\n";
                lines << "{\"at\": " << frame << ", \"page\": \"srv:pong|{\\\"got\\\":3}\"}\n";
            }
        }
        std::unique_ptr<ChildProcess> running =
            game.Start({"--fps", "60", "--browser", backend, "--player-events", events.string()}, GameArguments(server));
        ASSERT_TRUE(running->WaitForOutput("[webui] js: from the player", std::chrono::seconds(90))) << running->Output();
        auto answered = [&] {
            for (const nlohmann::json& line : server.Received(11)) {
                if (line["fields"].value("text", "") == "UI|pong|{\"got\":3}") return true;
            }
            return false;
        };
        EXPECT_TRUE(TestSupport::Eventually(answered)) << running->Output();
        StopGame(*running);
    }
}

}  // namespace
