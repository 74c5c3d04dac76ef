module Vantorel.Tests.Factions.Menus

import Vantorel.Jobs.*

// What reaches the jobs system from the menus, in order: "send <command>", "addcall <id> <kind>
// <x> <y> <z> <text>", "takecall <id>", "invite".
@addField(VantorelJobsSystem)
public let TestMenusSeen: array<String>;

@addField(VantorelJobsSystem)
public let TestMenusPlayer: ref<VantorelPlayerMenu>;

@addField(VantorelJobsSystem)
public let TestMenusTerminal: ref<VantorelMdtMenu>;

@addField(VantorelJobsSystem)
public let TestMenusApp: ref<VantorelEmergencyApp>;

@wrapMethod(VantorelJobsSystem)
public func Send(command: String) {
  ArrayPush(this.TestMenusSeen, "send " + command);
  wrappedMethod(command);
}

@wrapMethod(VantorelJobsSystem)
public func AddCall(id: Int32, kind: String, position: Vector4, text: String) {
  ArrayPush(this.TestMenusSeen, "addcall " + IntToString(id) + " " + kind + " " + IntToString(RoundF(position.X)) + " " + IntToString(RoundF(position.Y)) + " " + IntToString(RoundF(position.Z)) + " " + text);
  wrappedMethod(id, kind, position, text);
}

@wrapMethod(VantorelJobsSystem)
public func TakeCall(id: Int32) {
  ArrayPush(this.TestMenusSeen, "takecall " + IntToString(id));
  wrappedMethod(id);
}

@wrapMethod(VantorelJobsSystem)
public func InviteNearest() {
  ArrayPush(this.TestMenusSeen, "invite");
  wrappedMethod();
}

public func TestMenusJobs() -> ref<VantorelJobsSystem> {
  return VantorelJobsSystem.Get(GetGameInstance());
}

public func TestMenusSeen() -> String {
  let text = "";
  for line in TestMenusJobs().TestMenusSeen {
    text += line + "\n";
  }
  return text;
}

// The player menu on a target; false when it did not open.
public func TestMenusOpenPlayer(id: String, name: String, faction: String, wanted: Int32, cuffed: Bool, dragged: Bool, dead: Bool, kind: String, duty: Bool) -> Bool {
  let target = new VantorelNearPlayer();
  target.publicId = id;
  target.name = name;
  target.faction = faction;
  target.wanted = wanted;
  target.cuffed = cuffed;
  target.dragged = dragged;
  target.dead = dead;
  let jobs = TestMenusJobs();
  jobs.TestMenusPlayer = VantorelPlayerMenu.Open(GetGameInstance(), target, kind, duty);
  return IsDefined(jobs.TestMenusPlayer);
}

public func TestMenusPlayerOpen() -> Bool {
  let menu = TestMenusJobs().TestMenusPlayer;
  return IsDefined(menu) && menu.IsOpen();
}

public func TestMenusFrisk(text: String) {
  TestMenusJobs().TestMenusPlayer.OnFrisk(text);
}

public func TestMenusClosePlayer() {
  TestMenusJobs().TestMenusPlayer.Close();
}

public func TestMenusOpenTerminal(mode: String, tab: String, faction: String) -> Bool {
  let jobs = TestMenusJobs();
  jobs.TestMenusTerminal = VantorelMdtMenu.Open(GetGameInstance(), mode, tab, faction);
  return IsDefined(jobs.TestMenusTerminal);
}

public func TestMenusTerminalOpen() -> Bool {
  let menu = TestMenusJobs().TestMenusTerminal;
  return IsDefined(menu) && menu.IsOpen();
}

public func TestMenusTerminalTab() -> String {
  return TestMenusJobs().TestMenusTerminal.GetTab();
}

public func TestMenusTerminalData(text: String) {
  TestMenusJobs().TestMenusTerminal.OnData(text);
}

// The open player menu's popup, else the terminal's.
public func TestMenusOpenPopup() -> ref<VantorelMenuPopup> {
  let jobs = TestMenusJobs();
  let player = jobs.TestMenusPlayer;
  if IsDefined(player) && player.IsOpen() {
    return player.TestMenusPopup();
  }
  let terminal = jobs.TestMenusTerminal;
  return IsDefined(terminal) ? terminal.TestMenusPopup() : null;
}

public func TestMenusType(name: String, text: String) -> Bool {
  let popup = TestMenusOpenPopup();
  return IsDefined(popup) && popup.TestMenusType(StringToName(name), text);
}

// The named input's length limit; -1 without the input.
public func TestMenusInputLimit(name: String) -> Int32 {
  let popup = TestMenusOpenPopup();
  return IsDefined(popup) ? popup.TestMenusLimit(StringToName(name)) : -1;
}

@addMethod(VantorelPlayerMenu)
public func TestMenusPopup() -> ref<VantorelMenuPopup> {
  return this.popup;
}

@addMethod(VantorelMdtMenu)
public func TestMenusPopup() -> ref<VantorelMenuPopup> {
  return this.popup;
}

@addMethod(VantorelMenuPopup)
public func TestMenusLimit(name: CName) -> Int32 {
  for input in this.inputs {
    if Equals(input.GetName(), name) {
      return input.GetMaxLength();
    }
  }
  return -1;
}

@addMethod(VantorelMenuPopup)
public func TestMenusType(name: CName, text: String) -> Bool {
  for input in this.inputs {
    if Equals(input.GetName(), name) {
      input.SetText(text);
      return true;
    }
  }
  return false;
}

// The emergency app on a bare canvas of its own; the canvas.
public func TestMenusBuildApp() -> ref<inkCanvas> {
  let canvas = new inkCanvas();
  TestMenusJobs().TestMenusApp = VantorelEmergencyApp.Build(GetGameInstance(), canvas);
  return canvas;
}

public func TestMenusTypeCall(text: String) {
  TestMenusJobs().TestMenusApp.TestMenusType(text);
}

public func TestMenusCallLimit() -> Int32 {
  return TestMenusJobs().TestMenusApp.TestMenusLimit();
}

@addMethod(VantorelEmergencyApp)
public func TestMenusType(text: String) {
  this.what.SetText(text);
}

@addMethod(VantorelEmergencyApp)
public func TestMenusLimit() -> Int32 {
  return this.what.GetMaxLength();
}
