// The game's window and the reference check in a real game process with the built plug-in.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/game_folder.h"

namespace {

namespace fs = std::filesystem;

using TestSupport::GameFolder;
using TestSupport::MissingInOrder;

// The stand-in game, running until it is told to end.
TestSupport::ChildProcess StartGame(const GameFolder& folder, const std::vector<std::string>& gameArguments) {
    std::vector<std::string> arguments{"--game-dir", folder.Path().string(), "--fps", "30", "--"};
    arguments.insert(arguments.end(), gameArguments.begin(), gameArguments.end());
    return TestSupport::ChildProcess(TestSupport::GameHostProgram(), arguments,
                                     {"VANTOREL_MACHINE_ROOT=" + (folder.Path() / "machine").string()});
}

TEST(GameWindowProcessTest, TheActivePluginBrandsTheWindowAndChecksWeakReleases) {
    GameFolder folder;
    fs::create_directories(folder.PluginFolder());
    // The temporary stream closes at the end of this statement, so the settings are fully on disk
    // before the game starts. The refcheck line in the expected output depends on them.
    std::ofstream(folder.PluginFolder() / "vantorel.ini") << "refcheck=1\n";
    TestSupport::ChildProcess game = StartGame(folder, {"--vantorel-token=abc"});
    // Signalling before this line appears could end the game while the window still has its first
    // title and no icon.
    ASSERT_TRUE(game.WaitForOutput("Window branding applied")) << game.Output();
    game.Signal(SIGTERM);
    TestSupport::ChildResult result = game.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // MissingInOrder gives an empty string when each piece is found after the one before it. The
    // paths are split around the test folder, whose location is not spelled out here.
    EXPECT_EQ(MissingInOrder(result.output,
                             {"[game] [info] window \"Cyberpunk 2077 (C) 2020 by CD Projekt RED\" created",
                              "[Vantorel.Red4Ext] [info] [refcheck] hook attached at image offset 0x",
                              "[Vantorel.Red4Ext] [info] Window branding applied (icon loaded)",
                              "[game] [info] window at the end: title \"Vovezazid ER | Vantorel\", big icon Z:\\",
                              "\\red4ext\\plugins\\VantorelMP\\vantorel.ico 32x32, small icon Z:\\",
                              "\\red4ext\\plugins\\VantorelMP\\vantorel.ico 16x16, app id Vantorel.VovezazidER, relaunch \"Z:\\",
                              "\\bin\\x64\\Cyberpunk2077.exe\"", "[game] [info] exit 0"}),
              "")
        << result.output;
}

// No token or other plug-in argument is passed, so the window must keep the title it was created
// with. The run ends by itself after 5 frames.
TEST(GameWindowProcessTest, AnInactivePluginLeavesTheWindowAlone) {
    GameFolder folder;
    TestSupport::ChildResult result = folder.Run({"--frames", "5"}, {"-windowed"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(MissingInOrder(result.output, {"[game] [info] window at the end: title \"Cyberpunk 2077 (C) 2020 by CD "
                                             "Projekt RED\", big icon none, small icon none, app id none, relaunch none",
                                             "[game] [info] exit 0"}),
              "")
        << result.output;
    // The ordered search only proves that lines are present, so absence needs its own check.
    EXPECT_EQ(result.output.find("Window branding"), std::string::npos);
}

}  // namespace
