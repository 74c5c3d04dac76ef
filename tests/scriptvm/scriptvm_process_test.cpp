// The game's scripts in the session end to end: the game server, the stand-in game running a
// game folder's r6/scripts in its script machine, and the plug-in calling the scripts by name.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using Vantorel::Testing::GameServerProcess;

// Plays whole sessions with scripts in the game folder and judges them by the game's output, the
// messages the server received and the record of native calls. Each test starts a server, writes
// the scripts, runs the game to its end and only then reads the results. In the network script the
// second sync tick hands an object to RunLater, whose Call logs a line. A text from the server
// comes in through OnCharacterPacket and goes back with "ECHO|" in front, which exercises both
// directions.
const char* kNetworkScript = R"~(module Vantorel.Network.Managers

public native class NetworkGameSystem extends IGameSystem {
  public native func SendCharacterPacket(payload: String) -> Bool;
  public native func Log(text: String);
  public native func RunLater(callback: ref<IScriptable>, delay: Float);

  let ticks: Int32;

  public func OnSyncTick() {
    this.ticks += 1;
    this.Log("sync tick " + IntToString(this.ticks));
    if this.ticks == 2 {
      let later = new VantorelLater();
      later.system = this;
      this.RunLater(later, 0.1);
    }
  }

  public func OnCharacterPacket(payload: String) {
    this.Log("got " + payload);
    this.SendCharacterPacket("ECHO|" + payload);
  }
}

public class VantorelLater extends IScriptable {
  let system: wref<NetworkGameSystem>;
  public func Call() { this.system.Log("later called"); }
}
)~";

// No C++ here names this class: its OnAttach has to be run by the script machine for the delay to
// start. Its line goes through LogChannel, so it appears under "[scripts] [info] [Timer]" and not
// under the "[script]" of the network system's Log.
const char* kTimerScript = R"~(module Vantorel.World

public class VantorelTimerSystem extends ScriptableSystem {
  private func OnAttach() {
    let tick = new VantorelTimerTick();
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, 0.5, false);
  }
}

public class VantorelTimerTick extends DelayCallback {
  public func Call() { LogChannel(n"Timer", "delay fired"); }
}
)~";

// The expected error position depends on this exact text: the semicolon standing where an
// expression should be is the 18th character of the 4th line, hence 4:18.
const char* kBrokenScript = "module Vantorel.Broken\n\nfunc Broken() -> Int32 {\n  let x: Int32 = ;\n  return x;\n}\n";

// One JSON object on one line. Its text reaches the script as the payload "HELLO|1".
const char* kServerScript = R"~({"at": 0.3, "kind": "CharacterText", "text": "HELLO|1"}
)~";

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends as written. The unnamed stream is closed at the end of this
    // statement, so the file is complete before the game starts.
    std::ofstream(path, std::ios::binary) << text;
}

// Two of the three files compile and one does not, which gives "loaded 2 files (1 left out)". The
// broken one must not keep the others from running.
void WriteScripts(const GameFolder& game) {
    fs::path scripts = game.Path() / "r6" / "scripts";
    WriteFile(scripts / "Network" / "NetworkGameSystem.reds", kNetworkScript);
    WriteFile(scripts / "World" / "Timer.reds", kTimerScript);
    WriteFile(scripts / "Broken.reds", kBrokenScript);
}

std::vector<std::string> GameArguments(const GameServerProcess& server) {
    std::string address = server.Address();
    // The port is what follows the last colon: an address ending in ":7000" gives "7000".
    return {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + address.substr(address.rfind(':') + 1),
            "--vantorel-token=tok-scripts"};
}

std::vector<nlohmann::json> ReadLines(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    // Each line must be a complete JSON document; parse throws on a malformed one, which fails the
    // test. A file that cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(ScriptMachineProcessTest, TheSessionRunsTheGameFoldersScripts) {
    GameServerProcess server({"--script", GameServerProcess::WriteScript("scripts.jsonl", kServerScript).string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    WriteScripts(game);
    fs::path calls = game.Path() / "engine_calls.jsonl";
    // 150 frames of 0.0625 s make 9.375 s on the driven clock, while at 60 frames a second the run
    // takes about 2.5 s.
    TestSupport::ChildResult result =
        game.Run({"--frames", "150", "--fps", "60", "--dt", "0.0625", "--engine-calls", calls.string()}, GameArguments(server));
    const std::string& output = result.output;
    ASSERT_EQ(result.exitCode, 0) << output;
    // The helper returns an empty string when each fragment is found after the one before it;
    // other output may lie between them.
    EXPECT_EQ(MissingInOrder(output, {"[scripts] [error] r6/scripts/Broken.reds:4:18: expected an expression, found ';'",
                                      "[scripts] [info] loaded 2 files (1 left out)", "Login accepted", "[script] sync tick 1",
                                      "[script] sync tick 2", "[script] later called", "Running state left after 150 frames",
                                      "[scripts] [info] script time per frame: mean "}),
              "")
        << output;
    EXPECT_EQ(output.find("[scripts] [info] OnSyncTick #"), std::string::npos) << "the script's method, not the stand-in";
    // The server's text and the timer may fall anywhere among the ticks, so these two are looked
    // for on their own and not in the ordered list.
    EXPECT_NE(output.find("[script] got HELLO|1"), std::string::npos) << output;
    EXPECT_NE(output.find("[scripts] [info] [Timer] delay fired"), std::string::npos) << output;

    std::vector<std::string> echoes;
    for (const nlohmann::json& line : server.Received(11)) echoes.push_back(line["fields"]["text"]);
    // The echo is checked at the server's end, which shows that the script's answer really left
    // the game.
    EXPECT_NE(std::find(echoes.begin(), echoes.end(), "ECHO|HELLO|1"), echoes.end()) << output;

    std::vector<nlohmann::json> recorded = ReadLines(calls);
    // Matches the function name and the complete argument list; end() means that no such call was
    // recorded.
    auto find = [&](const std::string& function, const nlohmann::json& args) {
        return std::find_if(recorded.begin(), recorded.end(), [&](const nlohmann::json& call) {
            return call["function"] == function && call["args"] == args;
        });
    };
    auto log = find("Log", nlohmann::json::array({"sync tick 1"}));
    // The iterator is dereferenced below, so a missing call has to stop the test here.
    ASSERT_NE(log, recorded.end()) << "the natives the scripts called";
    EXPECT_EQ((*log)["class"], "NetworkGameSystem");
    EXPECT_GT((*log)["frame"].get<uint64_t>(), 0u);
    EXPECT_GT((*log)["t"].get<double>(), 0.0);
    EXPECT_NE(find("SendCharacterPacket", nlohmann::json::array({"ECHO|HELLO|1"})), recorded.end());
    // One of the arguments is an object, so the call is found by its name alone and its arguments
    // are checked one by one.
    auto later = std::find_if(recorded.begin(), recorded.end(), [](const nlohmann::json& call) { return call["function"] == "RunLater"; });
    ASSERT_NE(later, recorded.end());
    EXPECT_EQ((*later)["args"][0]["class"], "Vantorel.Network.Managers.VantorelLater") << "an object as its class";
    // The script's Float has 32 bits. Widened to a double, 0.1f is about 0.1000000015, which would
    // not equal the double 0.1.
    EXPECT_EQ((*later)["args"][1], 0.1f);
}

TEST(ScriptMachineProcessTest, NoScriptsLoadsNothing) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    GameFolder game;
    // The same folder is written as in the test above, broken file included, so that the option
    // alone explains the silence.
    WriteScripts(game);
    TestSupport::ChildResult result = game.Run({"--frames", "60", "--fps", "60", "--dt", "0.0625", "--no-scripts"}, GameArguments(server));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("[scripts] [info] loaded"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("[script] sync tick"), std::string::npos) << result.output;
    // No compile error either: the scripts are not merely kept from running, they are not
    // compiled.
    EXPECT_EQ(result.output.find("Broken.reds"), std::string::npos) << result.output;
}

}  // namespace
