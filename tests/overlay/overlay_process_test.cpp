// The page's input capture in the stand-in game: the player's keys and clicks reach the game
// window's procedure until a server line gives the page focus; from then on typed keys reach the
// page's field and clicks its button, never the game, and the key the player held before is
// released to the game.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/webui/webui_process_support.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;

constexpr int kW = 87, kA = 65;

// W held from the first frame, repeating as a held key does (the capture learns what the game
// holds from the messages it passes on, and it takes the window some time after the first
// frame); "a" typed and a left click at (50, 40) every half second, for two minutes of frames.
std::string PlayerInput() {
    std::string lines = "{\"at\": -1, \"key\": {\"vk\": 87, \"down\": true}}\n";
    for (int frame = 0; frame < 7200; frame += 30) {
        std::string at = "{\"at\": " + std::to_string(frame) + ", ";
        lines += at + "\"key\": {\"vk\": 87, \"down\": true}}\n";
        lines += at + "\"key\": {\"vk\": 65, \"down\": true}}\n";
        lines += at + "\"char\": \"a\"}\n";
        lines += at + "\"key\": {\"vk\": 65, \"down\": false}}\n";
        lines += at + "\"mouse\": {\"x\": 50, \"y\": 40, \"button\": \"left\", \"down\": true}}\n";
        lines += at + "\"mouse\": {\"x\": 50, \"y\": 40, \"button\": \"left\", \"down\": false}}\n";
    }
    return lines;
}

TEST(OverlayProcessTest, TheFocusedPageGetsTypedKeysAndClicksAndTheGameItsHeldKeyReleased) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const fs::path script =
        GameServerProcess::WriteScript("overlay-focus", WebUITesting::EverySecond("UI|demo:focus|{}"));
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    fs::create_directories(game.PluginFolder() / "ui");
    std::ofstream(game.PluginFolder() / "ui" / "index.html")
        << "<!doctype html><body style='margin:0'>"
           "<button id=button style='position:fixed;left:0;top:0;width:200px;height:100px'>go</button>"
           "<input id=field style='position:fixed;top:200px'><script src=app.js></script>";
    std::ofstream(game.PluginFolder() / "ui" / "app.js")
        << "const field = document.getElementById('field');\n"
           "window.vantorel.on('demo:focus', () => { window.vantorel.focus(true); field.focus(); });\n"
           "field.addEventListener('input', () => window.vantorel.log('typed ' + field.value));\n"
           "document.getElementById('button').addEventListener('click', () => {\n"
           "  window.vantorel.log('clicked');\n"
           "  field.focus();  // the click took the focus from the field\n"
           "});\n";
    const fs::path events = game.Path() / "input.jsonl";
    std::ofstream(events) << PlayerInput();
    const fs::path windowLog = game.Path() / "window.jsonl";
    std::unique_ptr<ChildProcess> running =
        game.Start({"--fps", "60", "--browser", "chromium", "--player-events", events.string(), "--window-log",
                    windowLog.string()},
                   WebUITesting::GameArguments(server));
    ASSERT_TRUE(running->WaitForOutput("[webui] js: typed a", std::chrono::seconds(120))) << running->Output();
    ASSERT_TRUE(running->WaitForOutput("[webui] js: clicked", std::chrono::seconds(30))) << running->Output();
    WebUITesting::StopGame(*running);

    std::vector<nlohmann::json> messages;
    std::ifstream in(windowLog);
    for (std::string line; std::getline(in, line);) messages.push_back(nlohmann::json::parse(line));
    auto released = std::find_if(messages.begin(), messages.end(), [](const nlohmann::json& m) {
        return m["msg"] == "WM_KEYUP" && m["wParam"] == kW;
    });
    std::string seen;
    for (const nlohmann::json& m : messages) seen += m.dump() + "\n";
    ASSERT_NE(released, messages.end()) << "the held W was never released to the game:\n" << seen;
    EXPECT_EQ((*released)["lParam"].get<int64_t>() & 0xC0000000, 0xC0000000);
    for (auto after = released + 1; after != messages.end(); ++after) {
        bool typed = ((*after)["msg"] == "WM_KEYDOWN" || (*after)["msg"] == "WM_KEYUP") && (*after)["wParam"] == kA;
        bool clicked = (*after)["msg"] == "WM_LBUTTONDOWN";
        EXPECT_FALSE(typed || clicked || (*after)["msg"] == "WM_CHAR") << after->dump();
    }
}

}  // namespace
