// The stand-in game started at its main menu: the single-player menu gets the save names, the
// game waits there until a script asks for a load, and the player spawns 30 frames after it; a
// click of the player's events reaches a popup's button, and keys reach "Input/Key".
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/support/game_folder.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::GameFolder;

// At the menu a popup with a button "load" shows; its click asks for the second save. The
// player's spawn and each key are logged with the engine time.
const char* kMenuScript = R"~(module Test.Menu

func Now() -> String {
  return FloatToStringPrec(EngineTime.ToFloat(GameInstance.GetSimTime(GetGameInstance())), 2);
}

@wrapMethod(SingleplayerMenuGameController)
protected cb func OnSavesForLoadReady(saves: array<String>) -> Bool {
  let names = "";
  let i = 0;
  while i < ArraySize(saves) {
    names += "[" + saves[i] + "]";
    i += 1;
  }
  let handler = this.GetSystemRequestsHandler();
  LogChannel(n"test", "saves " + names + (handler.IsPreGame() ? " pre-game" : " in game"));
  let popup = TestMenuPopup.Create(handler);
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(ShowCustomPopupEvent.Create(popup));
  GameInstance.GetCallbackSystem(GetGameInstance()).RegisterCallback(n"Input/Key", popup, n"OnKey");
  return wrappedMethod(saves);
}

public class TestMenuPopup extends InGamePopup {
  let handler: ref<inkISystemRequestsHandler>;

  public static func Create(handler: ref<inkISystemRequestsHandler>) -> ref<TestMenuPopup> {
    let popup = new TestMenuPopup();
    popup.handler = handler;
    let button = SimpleButton.Create();
    button.SetName(n"load");
    button.SetText("Load");
    button.Reparent(popup.GetRootCompoundWidget());
    button.RegisterToCallback(n"OnRelease", popup, n"OnLoadClick");
    return popup;
  }

  protected cb func OnLoadClick(evt: ref<inkPointerEvent>) -> Bool {
    LogChannel(n"test", NameToString(evt.GetActionName()) + " at " + Now());
    this.handler.LoadSavedGame(1);
    this.Close();
    return true;
  }

  protected cb func OnDetach() {
    LogChannel(n"test", "popup closed");
  }

  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    LogChannel(n"test", "key " + IntToString(Cast<Int32>(EnumInt(evt.GetKey()))) + " action " + IntToString(Cast<Int32>(EnumInt(evt.GetAction()))));
    return true;
  }
}

public class TestSpawnSystem extends ScriptableSystem {
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    LogChannel(n"test", "spawned at " + Now());
  }
}
)~";

// 60 frames of 0.05 s at the menu with the saves, the player's events from `events`.
TestSupport::ChildResult RunAtTheMenu(const std::string& events) {
    GameFolder game;
    fs::create_directories(game.Path() / "r6" / "scripts");
    std::ofstream(game.Path() / "r6" / "scripts" / "Menu.reds") << kMenuScript;
    fs::path eventsFile = game.Path() / "player_events.jsonl";
    std::ofstream(eventsFile) << events;
    return game.Run({"--frames", "60", "--fps", "60", "--dt", "0.05", "--main-menu", "Autosave,VantorelRP-Base", "--player-events",
                     eventsFile.string()},
                    {});
}

const std::regex kLog("\\[test\\] (.*)");

// The scripts' test lines, in order.
std::vector<std::string> TestLines(const std::string& output) {
    std::vector<std::string> lines;
    for (std::sregex_iterator at(output.begin(), output.end(), kLog), end; at != end; ++at) lines.push_back((*at)[1]);
    return lines;
}

TEST(MainMenuInTheStandInGame, TheMenuGetsTheSavesAndTheGameWaitsThereForALoad) {
    TestSupport::ChildResult result = RunAtTheMenu("");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("[scripts] [info] loaded 1 files (0 left out)"), std::string::npos) << result.output;
    EXPECT_EQ(TestLines(result.output), std::vector<std::string>{"saves [Autosave][VantorelRP-Base] pre-game"}) << result.output;
    EXPECT_EQ(result.output.find("load of save game"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("player spawned"), std::string::npos) << result.output;
}

TEST(MainMenuInTheStandInGame, AClickOnAPopupsButtonAsksForTheLoadAndThePlayerSpawnsThirtyFramesLater) {
    TestSupport::ChildResult result = RunAtTheMenu(R"({"at": -1, "click": "load"})"
                                                   "\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(TestLines(result.output),
              (std::vector<std::string>{"saves [Autosave][VantorelRP-Base] pre-game", "click at 0.05", "popup closed", "spawned at 1.55"}))
        << result.output;
    EXPECT_NE(result.output.find("[game] [info] load of save game 1 requested"), std::string::npos) << result.output;
}

TEST(MainMenuInTheStandInGame, KeysTheGameWindowGetsReachTheInputKeyCallbacksAndEscapeCancelsThePopup) {
    TestSupport::ChildResult result = RunAtTheMenu(R"({"at": -1, "key": {"vk": 70, "down": true}})"
                                                   "\n"
                                                   R"({"at": -1, "key": {"vk": 70, "down": false}})"
                                                   "\n"
                                                   R"({"at": -1, "key": {"vk": 27, "down": true}})"
                                                   "\n"
                                                   R"({"at": -1, "key": {"vk": 27, "down": false}})"
                                                   "\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The closed popup is gone, and with it its key callback.
    EXPECT_EQ(TestLines(result.output), (std::vector<std::string>{"saves [Autosave][VantorelRP-Base] pre-game", "key 70 action 1",
                                                                  "key 70 action 2", "key 27 action 1", "popup closed"}))
        << result.output;
}

}  // namespace
