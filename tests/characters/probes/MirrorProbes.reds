module Vantorel.Tests.Characters

// A menu of the game that knows nothing of the mirror: while it is current, neither the pause
// key's path nor the direct path opens the editor.
public class TestBusyScenario extends inkMenuScenario {}

// The pause key, as the game's input sends it to the menu.
public func TestPressPause() {
  let spawn = new inkMenuInstance_SpawnEvent();
  spawn.Init(n"OnOpenPauseMenu");
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(spawn);
}
