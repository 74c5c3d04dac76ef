// The stand-in game's own double for --double plays the third-person camera only while no
// loaded script defines the camera: the bundle's scripts play their own double.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace Vantorel::Testing {
namespace {

namespace fs = std::filesystem;
using TestSupport::GameFolder;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The shipped options, without the web overlay.
std::string ShippedOptions() {
    std::ifstream shipped(fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/red4ext/plugins/VantorelMP/vantorel.ini");
    std::string text, options;
    while (std::getline(shipped, text)) options += (text.starts_with("webui=") ? "webui=0" : text) + "\n";
    return options;
}

TEST(DoubleCameraOption, TheStandInsDoubleStaysOffWhileALoadedScriptDefinesTheCamera) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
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
        fs::create_directories(game.PluginFolder());
        std::ofstream(game.PluginFolder() / "vantorel.ini") << ShippedOptions();
        fs::create_directories(game.Path() / "r6" / "scripts");
        std::ofstream(game.Path() / "r6" / "scripts" / "Camera.reds") << c.script;
        TestSupport::ChildResult result = game.Run({"--frames", "300", "--fps", "0", "--double"},
                                                   {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port,
                                                    "--vantorel-token=tok-double"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(Has(result.output, "loaded 1 files (0 left out)")) << result.output;
        EXPECT_EQ(Has(result.output, "[double] engaged"), c.standIn) << result.output;
        EXPECT_EQ(Has(result.output, "--double left to the scripts' own third-person camera"), !c.standIn);
    }
}

}  // namespace
}  // namespace Vantorel::Testing
