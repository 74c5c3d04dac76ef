// The stand-in game's own double for --double plays the third-person camera only while no
// loaded script defines the camera: the bundle's scripts play their own double.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace Vantorel::Testing {
namespace {

namespace fs = std::filesystem;
using TestSupport::GameFolder;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The shipped options, without the web overlay.
std::string ShippedOptions() {
    // If the file can't be opened, the loop reads nothing and the options come out empty.
    std::ifstream shipped(fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/red4ext/plugins/VantorelMP/vantorel.ini");
    std::string text, options;
    while (std::getline(shipped, text)) options += (text.starts_with("webui=") ? "webui=0" : text) + "\n";
    return options;
}

// The game with the shipped options and one script file, logged in to the server on the port.
TestSupport::ChildResult PlayWithScript(GameFolder& game, const std::string& port, const std::string& script,
                                        std::vector<std::string> arguments) {
    // An output stream doesn't create folders, so they are made first. Each stream is a temporary
    // that closes at the end of its statement, which puts the files on disk before the game
    // starts.
    fs::create_directories(game.PluginFolder());
    std::ofstream(game.PluginFolder() / "vantorel.ini") << ShippedOptions();
    fs::create_directories(game.Path() / "r6" / "scripts");
    std::ofstream(game.Path() / "r6" / "scripts" / "Test.reds") << script;
    return game.Run(arguments, {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=tok-double"});
}

TEST(DoubleCameraOption, TheStandInsDoubleStaysOffWhileALoadedScriptDefinesTheCamera) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    // The address ends in the port, so everything after its last colon is taken.
    const std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    const struct {
        const char* what;
        const char* script;
        bool standIn;
    } cases[] = {
        {"scripts without the camera", "module Vantorel.Tests\n\npublic class TestQuiet extends ScriptableSystem {}\n", true},
        {"scripts with the camera", "module Vantorel.Camera\n\npublic class VantorelThirdPersonSystem extends ScriptableSystem {}\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        // The frame limit lets the game end by itself, so Run returns with the whole output and an
        // exit code.
        TestSupport::ChildResult result = PlayWithScript(game, port, c.script, {"--frames", "300", "--fps", "0", "--double"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(Has(result.output, "loaded 1 files (0 left out)")) << result.output;
        // The two messages exclude each other: each case must print one and lack the other.
        EXPECT_EQ(Has(result.output, "[double] engaged"), c.standIn) << result.output;
        EXPECT_EQ(Has(result.output, "--double left to the scripts' own third-person camera"), !c.standIn);
    }
}

// The double takes the player's look from the game's customization system, which --customization fills.
TEST(DoubleCameraOption, TheCustomizationFileIsThePlayersStateInTheGamesCustomizationSystem) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    const std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    // The script reports on the look channel once the player attaches. With "male": false in the
    // file its line is "[look] a state, female".
    const char* script = R"(module Vantorel.Tests

public class TestLookState extends ScriptableSystem {
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    let system = GameInstance.GetCharacterCustomizationSystem(this.GetGameInstance());
    let state = IsDefined(system.GetState()) ? "a state" : "no state";
    LogChannel(n"look", state + (system.IsMale() ? ", male" : ", female"));
  }
}
)";
    const struct {
        const char* customization;  // none: no --customization
        // Matched as a part of the output, so "[look] no state" leaves open which sex is logged
        // after it when no file is given.
        const char* logged;
    } cases[] = {
        {nullptr, "[look] no state"},
        {R"({"male": false, "groups": [[{"name": "hairs", "appearances": [[11, "hair_a"]], "morphs": []}], [], []]})", "[look] a state, female"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        GameFolder game;
        std::vector<std::string> arguments = {"--frames", "5", "--fps", "0"};
        if (c.customization) {
            // PlayWithScript creates the game's folders only later, so the folder has to be made
            // here before the file can be written.
            fs::create_directories(game.Path());
            std::ofstream(game.Path() / "customization.json") << c.customization;
            // The option is added only when the case has a file; otherwise the game starts with
            // the frame arguments alone.
            arguments.insert(arguments.end(), {"--customization", (game.Path() / "customization.json").string()});
        }
        TestSupport::ChildResult result = PlayWithScript(game, port, script, arguments);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(Has(result.output, "loaded 1 files (0 left out)")) << result.output;
        EXPECT_TRUE(Has(result.output, c.logged)) << result.output;
    }
}

}  // namespace
}  // namespace Vantorel::Testing
