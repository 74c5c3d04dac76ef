// The web interface with the server's packages, each a separate process on loopback: an
// interface package signed by the package signer takes over from the built-in pages and gives
// way to them again when a file of it changes in the cache; a script package's resource and a
// page talk through the bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/packages/test_package.h"
#include "tests/scripthost/signed_folder.h"
#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/webui/webui_process_support.h"

namespace Vantorel::Testing {
namespace {

namespace fs = std::filesystem;
using Packages::Testing::TempFolder;
using TestSupport::ChildProcess;
using TestSupport::GameFolder;
using WebUITesting::EverySecond;
using WebUITesting::GameArguments;
using WebUITesting::StopGame;

constexpr auto kBrowserStart = std::chrono::seconds(90);

void WriteBuiltInPage(const GameFolder& game, const std::string& script) {
    fs::create_directories(game.PluginFolder() / "ui");
    std::ofstream(game.PluginFolder() / "ui" / "index.html") << "<!doctype html><script src=app.js></script>";
    std::ofstream(game.PluginFolder() / "ui" / "app.js") << script;
}

// The copy of a package file in the plug-in's package cache: the one file of that name that
// holds `text`.
std::optional<fs::path> CachedFile(const GameFolder& game, const std::string& name, const std::string& text) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(game.PluginFolder() / "packages", error), end; it != end; it.increment(error)) {
        if (error) return std::nullopt;
        if (!it->is_regular_file() || it->path().filename() != name) continue;
        if (Packages::Testing::ReadText(it->path()).find(text) != std::string::npos) return it->path();
    }
    return std::nullopt;
}

TEST(WebUIPackagesProcessTest, AServerInterfaceTakesOverAndAChangedCacheFileBringsTheBuiltInOneBack) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const std::string packagePage = "vantorel.log('page of the package');\n"
                                    "vantorel.on('demo:reload', () => location.reload());\n";
    TempFolder served;
    ASSERT_EQ(SignPackage({{"index.html", "<!doctype html><script src=app.js></script>"}, {"app.js", packagePage}},
                          "ui", "ui", 1, served / "ui"),
              "");
    // Every load of the page reads its files anew through the scheme.
    const fs::path script = GameServerProcess::WriteScript("webui-reloads", EverySecond("UI|demo:reload|null"));
    GameServerProcess server({"--packages", served.Path().string(), "--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    WriteBuiltInPage(game, "vantorel.log('built-in page');\n");

    std::unique_ptr<ChildProcess> running = game.Start({"--fps", "60", "--browser", "chromium"}, GameArguments(server));
    ASSERT_TRUE(running->WaitForOutput("[webui] interface source is now the server package version 1", kBrowserStart))
        << running->Output();
    ASSERT_TRUE(running->WaitForOutput("[webui] js: page of the package", kBrowserStart)) << running->Output();

    std::optional<fs::path> cached = CachedFile(game, "app.js", "page of the package");
    ASSERT_TRUE(cached) << "no app.js of the package in the cache";
    std::string changed = packagePage;
    changed.replace(changed.find("package"), 7, "PACKAGE");  // same size, other bytes
    Packages::Testing::WriteText(*cached, changed);

    ASSERT_TRUE(running->WaitForOutput("[webui] interface source is now the built-in")) << running->Output();
    const size_t switchedBack = running->Output().find("[webui] interface source is now the built-in");
    ASSERT_TRUE(running->WaitForOutputAfter(switchedBack, "[webui] js: built-in page", kBrowserStart))
        << running->Output();
    const std::string output = running->Output();
    StopGame(*running);
    // The package service logs its ready line on its own thread, before or after the game's tick
    // has seen it ready and switched.
    EXPECT_THAT(output, ::testing::HasSubstr("[webui] interface package version 1 is ready"));
    EXPECT_EQ(TestSupport::MissingInOrder(
                  output, {"[webui] interface source is now the server package version 1",
                           "[webui] js: page of the package",
                           "[webui] file app.js of the server package version 1 does not match its manifest, the "
                           "built-in interface will be loaded",
                           "[webui] interface source is now the built-in", "[webui] js: built-in page"}),
              "");
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("PACKAGE")));
}

TEST(WebUIPackagesProcessTest, APageAndAScriptResourceTalkThroughTheBridge) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const std::string manifest =
        "resource {\n  name = 'demo', version = '1.0', api = 1,\n  scripts = { 'main.lua' },\n"
        "  permissions = { 'log', 'ui' },\n}\n";
    const std::string main = "ui.on('clicked', function(data)\n"
                             "  print('clicked ' .. data.n)\n"
                             "  ui.send('shown', { n = data.n + 1 })\n"
                             "end)\n";
    TempFolder served;
    ASSERT_EQ(SignScriptPackage({{"resource.lua", manifest}, {"main.lua", main}}, "demo", 1, served / "demo"), "");
    GameServerProcess server({"--packages", served.Path().string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    // The page clicks until the resource answers: the resource may start before or after it.
    WriteBuiltInPage(game,
                     "let shown = false;\n"
                     "vantorel.on('lua:demo:shown', (data) => { shown = true; vantorel.log('shown ' + data.n); });\n"
                     "const clicks = setInterval(() => {\n"
                     "  if (shown) clearInterval(clicks); else vantorel.send('lua:demo:clicked', {n: 7});\n"
                     "}, 250);\n");

    std::unique_ptr<ChildProcess> running = game.Start({"--fps", "60", "--browser", "chromium"}, GameArguments(server));
    ASSERT_TRUE(running->WaitForOutput("[lua:demo] started, version 1.0, package version 1")) << running->Output();
    ASSERT_TRUE(running->WaitForOutput("[webui] js: shown 8", kBrowserStart)) << running->Output();
    EXPECT_THAT(running->Output(), ::testing::HasSubstr("[lua:demo] clicked 7"));
    StopGame(*running);
}

}  // namespace
}  // namespace Vantorel::Testing
