// Script packages end to end: a package signed by the package signer, served by the game server
// from its package folder, downloaded, verified, cached and run by the plug-in in the stand-in
// game, each a separate process on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "plugin/packages/ascii.h"
#include "plugin/packages/digest.h"
#include "tests/packages/test_package.h"
#include "tests/scripthost/signed_folder.h"
#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace Vantorel::Testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Packages::Testing::TempFolder;
using TestSupport::ChildProcess;
using TestSupport::GameFolder;

// Each handler both prints and sends, so a run can be followed in the game's output and at the
// server: a ping of 7 comes back as pong 8, and "/hello world" as greeted "world".
const std::string kDemoOne =
    "net.on('ping', function(n)\n"
    "  print('ping ' .. n)\n"
    "  net.send('pong', n + 1)\n"
    "end)\n"
    "command.register('hello', function(words, text)\n"
    "  print('hello [' .. text .. ']')\n"
    "  net.send('greeted', text)\n"
    "end)\n";
// The reply has another event name and another sum, 7 * 2 = 14, so it can't be mistaken for one
// from the first version. There is no hello command here.
const std::string kDemoTwo =
    "net.on('ping', function(n)\n"
    "  print('version 2 ping ' .. n)\n"
    "  net.send('pong2', n * 2)\n"
    "end)\n";

std::vector<std::string> GameArguments(const GameServerProcess& server) {
    // The port is the part after the last colon of the address the running server reports, so the
    // server must have started before this is called.
    const std::string address = server.Address();
    return {"--vantorel-server-address=127.0.0.1",
            "--vantorel-server-port=" + address.substr(address.rfind(':') + 1), "--vantorel-token=tok-scripts"};
}

// The script events the server received, as "resource event json".
std::vector<std::string> ScriptEventsSeen(const GameServerProcess& server) {
    std::vector<std::string> events;
    for (const json& line : server.Received(14)) {
        // Lines without decoded fields are passed over, and a field that is missing becomes an
        // empty string, so an incomplete event still yields an entry.
        if (!line.contains("fields")) continue;
        const json& f = line["fields"];
        // The json part is the text of the argument list, which is why a pong of 8 reads "demo
        // pong [8]".
        events.push_back(f.value("resource", "") + " " + f.value("event", "") + " " + f.value("json", ""));
    }
    return events;
}

// Compares whole entries and reads the server's record anew on each call, so it can be polled
// until an event arrives.
bool Saw(const GameServerProcess& server, const std::string& event) {
    const std::vector<std::string> seen = ScriptEventsSeen(server);
    return std::find(seen.begin(), seen.end(), event) != seen.end();
}

std::string Sha256Hex(const fs::path& path) {
    return Packages::ToHex(*Packages::Sha256(Packages::AsBytes(Packages::Testing::ReadText(path))));
}

// The range requests of one connection for the package whose manifest lies at the path.
size_t RangeRequestsFor(const GameServerProcess& server, int connection, const fs::path& manifest) {
    // Requests name a package by the hash of its manifest, not by name or version. The hash is
    // taken from the file as it lies now, so count before the folder is signed again.
    const std::string hash = Sha256Hex(manifest);
    size_t count = 0;
    for (const json& line : server.Received(13)) {
        if (line.value("conn", -1) != connection || !line.contains("fields")) continue;
        // The comparison adds 1 or 0; both the type and the hash must match.
        count += line["fields"].value("type", "") == "RangeRequest" &&
                 line["fields"].value("manifestSha256", "") == hash;
    }
    return count;
}

// The numbers come in the order in which the clients connected, so index 0 is the first game
// started.
std::vector<int> Connections(const GameServerProcess& server) {
    std::vector<int> connections;
    for (const json& line : server.LogLines()) {
        if (line.value("event", "") == "connected") connections.push_back(line["conn"].get<int>());
    }
    return connections;
}

fs::path WriteEvents(const GameFolder& game, const std::string& text) {
    fs::create_directories(game.Path());
    const fs::path events = game.Path() / "player-events.jsonl";
    std::ofstream(events) << text;
    return events;
}

// The game stops on SIGTERM; its whole output, with the exit code checked.
std::string StopGame(ChildProcess& game) {
    // The signal comes first because the game is started without a frame limit and Wait would
    // otherwise not return.
    game.Signal(SIGTERM);
    TestSupport::ChildResult result = game.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

TEST(ScriptPackagesProcessTest, AServedScriptPackageRunsTalksToTheServerIsReplacedAndStopsWithTheConnection) {
    TempFolder served;
    ASSERT_EQ(SignScriptPackage({{"resource.lua", DemoManifest("demo", "1.0")}, {"main.lua", kDemoOne}}, "demo", 1,
                                served / "demo"),
              "");
    // The same ping is sent twice. The first version answers it with 8; the second, once it has
    // replaced the first, with 14.
    const fs::path script = GameServerProcess::WriteScript(
        "scripthost-pings",
        "{\"at\": 3, \"kind\": \"ScriptEvent\", \"resource\": \"demo\", \"event\": \"ping\", \"json\": \"[7]\"}\n"
        "{\"at\": 7, \"kind\": \"ScriptEvent\", \"resource\": \"demo\", \"event\": \"ping\", \"json\": \"[7]\"}\n");
    GameServerProcess server({"--packages", served.Path().string(), "--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    // The first line meets a registered command and the second does not, which gives one chat line
    // that is taken and one that is not.
    const fs::path events = WriteEvents(game,
                                        "{\"at\": 120, \"chat\": \"/hello world\"}\n"
                                        "{\"at\": 121, \"chat\": \"/nobody here\"}\n");
    std::unique_ptr<ChildProcess> running =
        game.Start({"--fps", "60", "--player-events", events.string()}, GameArguments(server));

    ASSERT_TRUE(running->WaitForOutput("[lua:demo] started, version 1.0, package version 1")) << running->Output();
    EXPECT_THAT(running->Output(), ::testing::HasSubstr("package demo version 1 is ready (download, manifest "));
    // The later of the two chat lines is awaited, so the output of the earlier one must already be
    // there and is checked without waiting.
    ASSERT_TRUE(running->WaitForOutput("chat \"/nobody here\": not taken")) << running->Output();
    EXPECT_THAT(running->Output(), ::testing::HasSubstr("[lua:demo] hello [world]"));
    EXPECT_THAT(running->Output(), ::testing::HasSubstr("chat \"/hello world\": taken by a script resource"));
    ASSERT_TRUE(running->WaitForOutput("[lua:demo] ping 7")) << running->Output();
    // The event has to cross to another process before the server records it, so it is polled for
    // instead of checked once.
    ASSERT_TRUE(TestSupport::Eventually([&] { return Saw(server, "demo pong [8]"); })) << running->Output();
    EXPECT_TRUE(Saw(server, "demo greeted [\"world\"]"));

    // The old folder is removed before the new version is signed into the same place, so no file
    // of version 1 stays beside those of version 2.
    fs::remove_all(served / "demo");
    ASSERT_EQ(SignScriptPackage({{"resource.lua", DemoManifest("demo", "2.0")}, {"main.lua", kDemoTwo}}, "demo", 2,
                                served / "demo"),
              "");
    // SIGHUP makes the server read its package folders again while it runs, so the new version
    // must be complete on disk by now. The game stays connected and swaps the resource without a
    // restart.
    server.Signal(SIGHUP);
    ASSERT_TRUE(running->WaitForOutput("[lua:demo] started, version 2.0, package version 2")) << running->Output();
    ASSERT_TRUE(running->WaitForOutput("[lua:demo] version 2 ping 7")) << running->Output();
    ASSERT_TRUE(TestSupport::Eventually([&] { return Saw(server, "demo pong2 [14]"); })) << running->Output();

    // Stopping the server ends the connection while the game still runs, so the resource must stop
    // for that reason and not because the game exits.
    EXPECT_EQ(server.Stop(), 0);
    ASSERT_TRUE(running->WaitForOutput("[lua:demo] stopped")) << running->Output();
    const std::string output = StopGame(*running);
    // The result is empty when all the texts occur in this order, which also shows that version 1
    // ran before version 2.
    EXPECT_EQ(TestSupport::MissingInOrder(output, {"Login accepted", "[lua:demo] started, version 1.0",
                                                   "[lua:demo] started, version 2.0", "[lua:demo] stopped"}),
              "");
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("a script event from the server is dropped")));
}

TEST(ScriptPackagesProcessTest, AChangedPackageIsRejectedAndAVerifiedOneStartsFromTheCacheNextTime) {
    TempFolder served;
    ASSERT_EQ(SignScriptPackage({{"resource.lua", DemoManifest("demo", "1.0")}, {"main.lua", kDemoOne}}, "demo", 1,
                                served / "demo"),
              "");
    const std::string evilMain = "print('signed')\n";
    ASSERT_EQ(SignScriptPackage({{"resource.lua", DemoManifest("evil", "1.0")}, {"main.lua", evilMain}}, "evil", 1,
                                served / "evil"),
              "");
    // The manifest and signature stay as they were signed and the size still fits, so only the
    // content's digest can give the change away. The server serves the folder as it lies; the
    // rejection is the game's.
    Packages::Testing::WriteText(served / "evil" / "main.lua", "print('EVIL!!')\n");  // same size, other bytes
    GameServerProcess server({"--packages", served.Path().string()});
    ASSERT_TRUE(server.started());
    GameFolder game;

    std::unique_ptr<ChildProcess> first = game.Start({"--fps", "60"}, GameArguments(server));
    ASSERT_TRUE(first->WaitForOutput("[lua:demo] started, version 1.0, package version 1")) << first->Output();
    // Both packages are awaited before the game is stopped, otherwise it could end before the
    // changed one was judged and the checks for its absence would mean little.
    ASSERT_TRUE(first->WaitForOutput("package evil version 1 is rejected: ")) << first->Output();
    std::string output = StopGame(*first);
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("[lua:evil]")));
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("EVIL!")));

    // The same game folder is used again, because the cache filled by the first run lies in it; a
    // new folder would lead to a second download.
    std::unique_ptr<ChildProcess> second = game.Start({"--fps", "60"}, GameArguments(server));
    ASSERT_TRUE(second->WaitForOutput("[lua:demo] started, version 1.0, package version 1")) << second->Output();
    // The changed package is rejected again, so the first run left nothing of it that a later
    // start accepts.
    ASSERT_TRUE(second->WaitForOutput("package evil version 1 is rejected: ")) << second->Output();
    output = StopGame(*second);
    EXPECT_THAT(output, ::testing::HasSubstr("package demo version 1 is ready (cache, manifest "));
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("[lua:evil]")));

    const std::vector<int> connections = Connections(server);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_GT(RangeRequestsFor(server, connections[0], served / "demo" / "manifest.vpkg"), 0u);
    // The log says that the package came from the cache; the server's record confirms it, as the
    // second connection asked for no range of the demo package while the first asked for at least
    // one.
    EXPECT_EQ(RangeRequestsFor(server, connections[1], served / "demo" / "manifest.vpkg"), 0u);
}

}  // namespace
}  // namespace Vantorel::Testing
