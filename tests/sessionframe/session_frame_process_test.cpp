// The session frame across processes: the game server, the stand-in game coming up at its main
// menu with the bundle's scripts in its game folder, and the plug-in between them. One game per
// kind of start: served to the end of a kick, served by a server that never answers the login,
// and started without a server.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/json_lines.h"
#include "tests/support/session_game.h"

namespace SessionFrame {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using TestSupport::ReadJsonLines;
using Vantorel::Testing::GameServerProcess;

// The reason inside the scripted KICK text, without its prefix. The log, the fatal screen and
// last_exit.txt are all compared with it, so it must change together with the literal in the
// server script of ServedSession.
constexpr const char* kKickText = "Вы кикнуты: тест";

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character on, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// What one game printed and left behind.
struct Played {
    // The game's exit code and everything it printed.
    TestSupport::ChildResult result;
    std::vector<json> calls;  // each native call the scripts made
    std::vector<json> world;  // the world after each frame in it
    // The contents of last_exit.txt, unset when the game left no such file, which differs from an
    // empty record.
    std::optional<std::string> lastExit;

    const std::string& Output() const { return result.output; }

    // The calls keep the order in which the scripts made them.
    std::vector<json> CallsOf(const std::string& function) const {
        std::vector<json> found;
        for (const json& call : calls) {
            if (call["function"] == function) found.push_back(call);
        }
        return found;
    }

    // True if at least one call of the function had this first argument. Ask only for functions
    // recorded with an argument, since the first one is read unchecked.
    bool CalledWithFirst(const std::string& function, const std::string& argument) const {
        for (const json& call : CallsOf(function)) {
            if (call["args"][0] == argument) return true;
        }
        return false;
    }

    // Looks at the class alone, whatever the function, which lets a test show that the scripts
    // left a whole class untouched.
    bool AnyCallOfClass(const std::string& engineClass) const {
        for (const json& call : calls) {
            if (call["class"] == engineClass) return true;
        }
        return false;
    }
};

// The bundle's scripts; beside them the test's: the teleport seam played by the game's own
// teleport, and the RP core offered each character text first, as the character router will.
void LayOutScripts(const fs::path& game) {
    fs::create_directories(game / "r6");
    fs::copy(fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/r6", game / "r6", fs::copy_options::recursive);
    // The bundle's teleport script goes before the test's scripts arrive, so that only one of them
    // plays the seam.
    fs::remove(game / "r6/scripts/VantorelMP/World/Teleport.reds");
    // Without the recursive option only files directly in session_scripts are copied; a script put
    // in a subfolder there would not reach the game. The target's parent folder exists because the
    // bundle was copied first.
    fs::copy(fs::path(VANTOREL_SOURCE_DIR) / "tests/sessionframe/session_scripts", game / "r6/scripts/SessionTests");
}

// The game at its main menu with the saves "Autosave" and "VantorelRP-Base", 60 frames a second
// of real time, the player's events from `playerEvents` and `gameArguments` on its command line.
Played PlayFromTheMainMenu(int frames, const std::string& playerEvents, const std::vector<std::string>& gameArguments) {
    // A folder for this one game, so no run sees another's files. It ends with this function,
    // which is why the calls, the world and the exit record are all read into Played before
    // returning.
    GameFolder game;
    LayOutScripts(game.Path());
    fs::path calls = game.Path() / "engine_calls.jsonl";
    fs::path world = game.Path() / "world.jsonl";
    fs::path events = game.Path() / "player_events.jsonl";
    // The stream is a temporary, closed at the end of this statement, so the events are on disk
    // before the game starts.
    std::ofstream(events) << playerEvents;
    Played played;
    played.result = game.Run({"--frames", std::to_string(frames), "--fps", "60", "--main-menu", "Autosave,VantorelRP-Base",
                              "--engine-calls", calls.string(), "--dump-world", world.string(), "--player-events", events.string()},
                             gameArguments);
    played.calls = ReadJsonLines(calls);
    played.world = ReadJsonLines(world);
    // Read as binary so that the bytes can be compared unchanged with the UTF-8 reason. If the
    // file cannot be opened, lastExit stays unset.
    std::ifstream record(game.PluginFolder() / "last_exit.txt", std::ios::binary);
    if (record) played.lastExit = std::string(std::istreambuf_iterator<char>(record), {});
    return played;
}

// The command-line arguments that point a game at this server, with one login token shared by both
// kinds of served game.
std::vector<std::string> ServedBy(const GameServerProcess& server) { return TestSupport::ServedBy(server, "tok-sessionframe"); }

// The first check needs its line to be present: it shows that the scripts were loaded and no file
// was left out. The other two look for absent text and would pass on empty output alone.
void ExpectCleanScripts(const Played& played) {
    EXPECT_NE(played.Output().find(" files (0 left out)"), std::string::npos) << played.Output();
    EXPECT_EQ(played.Output().find("[scripts] [error]"), std::string::npos) << played.Output();
    EXPECT_EQ(played.Output().find("has no engine body here"), std::string::npos) << played.Output();
}

// Served: the texts come 3 s after the login, when the player has long been in the world (30
// frames after it); at 4.5 s the server kicks and closes the connection. The player jumps and
// equips once in the world, presses F5 and Escape, and clicks the fatal screen's button 420
// frames after the login, at 7 s or later.
class ServedSession : public testing::Test {
protected:
    // Runs once for the suite, because one game lasts up to 900 frames at 60 a second, 15 s. The
    // tests afterwards only read what it left, so their order does not matter.
    static void SetUpTestSuite() {
        // The connection closes at 4.7 s, 0.2 s after the kick, so the kick's text goes out before
        // the close. The script holds one JSON object per line.
        server_ = std::make_unique<GameServerProcess>(std::vector<std::string>{
            "--close-after", "4.7", "--character", Vantorel::Testing::kPlayingCharacter, "--script",
            GameServerProcess::WriteScript("sessionframe.jsonl",
                                           R"({"at": 3, "kind": "CharacterText", "text": "MONEY|1234567|€$ 300"})"
                                           "\n"
                                           R"({"at": 3, "kind": "CharacterText", "text": "LEVEL|7|30|120"})"
                                           "\n"
                                           R"({"at": 3, "kind": "CharacterText", "text": "TP|12.5|-40|7"})"
                                           "\n"
                                           R"({"at": 4.5, "kind": "CharacterText", "text": "KICK|Вы кикнуты: тест"})"
                                           "\n")
                .string()});
        // A failure here leaves played_ empty, and SetUp then fails each test instead of letting
        // it use a null pointer.
        ASSERT_TRUE(server_->started());
        // Each key gets its press and its release on separate frames; 116 is F5 and 27 is Escape.
        played_ = std::make_unique<Played>(PlayFromTheMainMenu(900,
                                                               R"({"at": 60, "input": {"name": "Jump", "type": 1}})"
                                                               "\n"
                                                               R"({"at": 61, "equip": {"slot": 12, "item": 555, "weapon": true}})"
                                                               "\n"
                                                               R"({"at": 62, "key": {"vk": 116, "down": true}})"
                                                               "\n"
                                                               R"({"at": 63, "key": {"vk": 116, "down": false}})"
                                                               "\n"
                                                               R"({"at": 64, "key": {"vk": 27, "down": true}})"
                                                               "\n"
                                                               R"({"at": 65, "key": {"vk": 27, "down": false}})"
                                                               "\n"
                                                               R"({"at": 420, "click": "quit"})"
                                                               "\n",
                                                               ServedBy(*server_)));
    }

    static void TearDownTestSuite() {
        // The server goes last: a test may still ask it what it received after the game has ended.
        played_.reset();
        server_.reset();
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so the bodies can use
        // played_ unchecked.
        ASSERT_TRUE(played_) << "the served game did not run";
        ExpectCleanScripts(*played_);
    }

    // Static because GoogleTest makes a new fixture object for each test while the game and its
    // server serve them all.
    static std::unique_ptr<GameServerProcess> server_;
    static std::unique_ptr<Played> played_;
};

std::unique_ptr<GameServerProcess> ServedSession::server_;
std::unique_ptr<Played> ServedSession::played_;

TEST_F(ServedSession, TheMenuQueuesTheBaseSaveAndTheLoginLoadsItOnce) {
    const std::string& output = played_->Output();
    std::vector<json> queued = played_->CallsOf("EnqueueLoadSave");
    ASSERT_EQ(queued.size(), 1u) << output;
    // The index counts from zero in the list given to --main-menu, where "Autosave" is 0.
    EXPECT_EQ(queued[0]["args"][1], 1) << "VantorelRP-Base, second in the list";
    EXPECT_EQ(MissingInOrder(output, {"Login accepted", "[game] [info] load of save game 1 requested",
                                      "[game] [info] loaded: the player spawned"}),
              "")
        << output;
    // The request matched above is itself the one occurrence, so a second load of any save would
    // fail here.
    EXPECT_EQ(Occurrences(output, "load of "), 1u) << output;
    EXPECT_TRUE(played_->CalledWithFirst("AddMenuItem", "Server-Browser"));
}

TEST_F(ServedSession, TheServersTextsSetTheMoneyRowAndTheLevelAndMoveThePlayer) {
    // The balances are printed with their thousands grouped, 1234567 as "1 234 567", whether the
    // server sent plain digits or text such as "€$ 300". LEVEL|7|30|120 shows as "30/120".
    for (const char* text : {"€$ 1 234 567", "BANK €$ 300", "30/120"}) {
        EXPECT_TRUE(played_->CalledWithFirst("SetText", text)) << text;
    }
    ASSERT_FALSE(played_->world.empty());
    // Points into the recorded world, which outlives the test; the loop must therefore run over
    // references, not copies.
    const json* player = nullptr;
    for (const json& entity : played_->world.back()["entities"]) {
        if (entity["class"] == "PlayerPuppet") player = &entity;
    }
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ((*player)["x"].get<float>(), 12.5f);
    EXPECT_FLOAT_EQ((*player)["y"].get<float>(), -40.0f);
    EXPECT_FLOAT_EQ((*player)["z"].get<float>(), 7.0f);
}

TEST_F(ServedSession, AJumpAndAnEquipReachTheServerThroughTheBundlesHooks) {
    std::vector<json> actions = played_->CallsOf("RecordPlayerAction");
    // Exactly one action: neither the equip nor the F5 and Escape keys are recorded as one.
    ASSERT_EQ(actions.size(), 1u) << played_->Output();
    EXPECT_EQ(actions[0]["class"], "PlayerActionTracker");
    EXPECT_EQ(actions[0]["args"][0], "Jump");
    std::vector<json> equips = played_->CallsOf("OnItemEquipped");
    ASSERT_EQ(equips.size(), 1u) << played_->Output();
    EXPECT_EQ(equips[0]["args"][2], true) << "a weapon";

    // The server is a process of its own and may note the packet a little later, so the test polls
    // for it.
    ASSERT_TRUE(TestSupport::Eventually([] { return server_->Received(7).size() == 1; })) << played_->Output();
    EXPECT_EQ(server_->Received(7)[0]["fields"], (json{{"slot", 12}, {"item", 555}, {"isWeapon", 1}, {"unequip", 0}}));
    // The jump came a frame before the equip in the player's events, so it is read without a wait
    // of its own.
    EXPECT_EQ(server_->Received(2).size(), 1u) << "the jump";
}

// Escape shows the keys reached the game in the session; F5 saves nothing there.
TEST_F(ServedSession, QuickSaveIsSilentInTheSession) {
    const std::string& output = played_->Output();
    EXPECT_NE(output.find("[game] [info] pause menu: Resume, Settings, Отключиться от сервера, Close Game"), std::string::npos)
        << output;
    // WithoutServer is the counterpart: there the same key does print a quick save line, which
    // gives this absence its meaning.
    EXPECT_EQ(output.find("quick save"), std::string::npos) << output;
}

TEST_F(ServedSession, AKickOpensTheFatalScreenWithItsTextAndItsQuitEndsTheGame) {
    const std::string& output = played_->Output();
    EXPECT_EQ(played_->result.exitCode, 0) << output;
    // The order matters: the reason is logged first, then the player clicks, and only that click
    // closes the game.
    EXPECT_EQ(MissingInOrder(output, {std::string("Fatal disconnect: ") + kKickText, "[player] [info] click on quit",
                                      "Closing the game after a disconnect"}),
              "")
        << output;
    EXPECT_TRUE(played_->CalledWithFirst("SetText", "Связь прервана"));
    EXPECT_TRUE(played_->CalledWithFirst("SetText", kKickText));
    // Neither trace of the native box may appear, since the game's own screen came up in time.
    EXPECT_EQ(output.find("native box"), std::string::npos) << "the screen opened within 3 s\n" << output;
    EXPECT_EQ(output.find("Native disconnect box shown"), std::string::npos) << output;
    // The server also drops the connection shortly after the kick; the record must still hold the
    // kick's reason.
    EXPECT_EQ(played_->lastExit, std::optional<std::string>(kKickText));
}

TEST(SilentServer, TheMenuQueuesTheBaseSaveAndNothingLoads) {
    GameServerProcess server({"--silent"});
    ASSERT_TRUE(server.started());
    // 90 frames are 1.5 s, enough for the menu to queue the save and the login to go out.
    Played played = PlayFromTheMainMenu(90, "", ServedBy(server));
    const std::string& output = played.Output();
    ASSERT_EQ(played.result.exitCode, 0) << output;
    ExpectCleanScripts(played);
    ASSERT_TRUE(TestSupport::Eventually([&] { return server.Received(0).size() == 1; })) << "the login was sent\n" << output;
    std::vector<json> queued = played.CallsOf("EnqueueLoadSave");
    ASSERT_EQ(queued.size(), 1u) << output;
    EXPECT_EQ(queued[0]["args"][1], 1);
    // Queueing happens at the menu, but the load waits for an accepted login, which this server
    // never gives.
    EXPECT_EQ(output.find("Login accepted"), std::string::npos) << output;
    EXPECT_EQ(output.find("load of "), std::string::npos) << output;
    // The world is dumped only for frames spent in it, so no entries means the player never
    // entered.
    EXPECT_TRUE(played.world.empty()) << "the world never came";
}

TEST(WithoutServer, TheGameStaysTheGamesOwnAtItsMenu) {
    // No arguments for the game means no server to join. F5 is pressed and released at the menu,
    // within a run of half a second.
    Played played = PlayFromTheMainMenu(30,
                                        R"({"at": -1, "key": {"vk": 116, "down": true}})"
                                        "\n"
                                        R"({"at": -1, "key": {"vk": 116, "down": false}})"
                                        "\n",
                                        {});
    const std::string& output = played.Output();
    ASSERT_EQ(played.result.exitCode, 0) << output;
    ExpectCleanScripts(played);
    // Outside a session F5 keeps its usual effect.
    EXPECT_NE(output.find("[game] [info] quick save"), std::string::npos) << output;
    EXPECT_EQ(output.find("load of "), std::string::npos) << output;
    EXPECT_TRUE(played.CallsOf("EnqueueLoadSave").empty());
    // The action hooks stay quiet as well, so the plug-in records nothing of a game it does not
    // serve.
    EXPECT_FALSE(played.AnyCallOfClass("PlayerActionTracker"));
    EXPECT_TRUE(played.CalledWithFirst("AddMenuItem", "Продолжить")) << "the game's own items are listed";
    EXPECT_FALSE(played.CalledWithFirst("AddMenuItem", "Server-Browser"));
    // A game that ends by itself without a disconnect leaves no exit record.
    EXPECT_FALSE(played.lastExit);
}

}  // namespace
}  // namespace SessionFrame
