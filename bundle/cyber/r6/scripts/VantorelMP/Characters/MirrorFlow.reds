module Vantorel.Characters

import Vantorel.Camera.VantorelThirdPersonSystem

// Queued to the UI system: the in-game menu opens the mirror the way the pause key opens a menu.
public class VantorelOpenPauseEvent extends Event {}

// What the next mirror scenario is entered with, and whether one is still wanted: the pause path
// and the direct path both ask, and only the first scenario that asks takes it.
@addField(VantorelCharacterSystem)
private let mirrorData: ref<MorphMenuUserData>;

@addField(VantorelCharacterSystem)
private let mirrorRequested: Bool;

// The screen was closed for the editor: its close report opens the editor.
@addField(VantorelCharacterSystem)
private let mirrorAwaitsScreen: Bool;

@addField(VantorelCharacterSystem)
private let mirrorEntered: Bool;

// When the editor was last asked for: a check armed for an earlier request leaves a later one be.
@addField(VantorelCharacterSystem)
private let mirrorAskedAt: Float;

@addField(VantorelCharacterSystem)
private let mirrorScenario: wref<inkMenuScenario>;

@addField(VantorelCharacterSystem)
private let morphMenu: wref<characterCreationBodyMorphMenu>;

// The editor is the hidden look pass, not the wizard's.
@addField(VantorelCharacterSystem)
private let lookMirror: Bool;

// The editor takes the screen's and the preview's place: the camera goes first person, the
// preview goes off and the screen closes first.
@addMethod(VantorelCharacterSystem)
private func BeginMirror() {
  VantorelThirdPersonSystem.ForceFirst(this.GetGameInstance(), "mirror");
  this.inEditor = true;
  this.mirrorEntered = false;
  this.lookMirror = false;
  this.PreviewOff();
  if IsDefined(this.screen) {
    this.mirrorAwaitsScreen = true;
    this.CloseScreen();
    this.Schedule(n"mirrorfallback", 2.0);
  } else {
    this.Schedule(n"mirroropen", 0.4);
  }
}

@addMethod(VantorelCharacterSystem)
private func MirrorScreenGone() {
  if this.mirrorAwaitsScreen {
    this.mirrorAwaitsScreen = false;
    this.Schedule(n"mirroropen", 0.3);
  }
}

// The screen never reported its close: the editor opens anyway.
@addMethod(VantorelCharacterSystem)
private func MirrorFallback() {
  if this.mirrorAwaitsScreen {
    this.mirrorAwaitsScreen = false;
    this.RequestMirror();
  }
}

// The visible editor goes through the pause path and a second later the direct one; the hidden
// pass goes straight through the direct path, so nothing is drawn.
@addMethod(VantorelCharacterSystem)
private func RequestMirror() {
  if !this.inEditor {
    return;
  }
  let data = new MorphMenuUserData();
  data.editMode = gameuiCharacterCustomizationEditTag.RipperDoc;
  this.mirrorData = data;
  this.mirrorRequested = true;
  this.mirrorAskedAt = this.Now();
  if this.lookMirror {
    this.OpenMirrorDirect();
    this.Schedule(n"lookguard", 12.0);
    return;
  }
  GameInstance.GetUISystem(this.GetGameInstance()).QueueEvent(new VantorelOpenPauseEvent());
  this.Schedule(n"mirrordirect", 1.0);
  this.Schedule(n"editorcheck", 4.0);
}

@addMethod(VantorelCharacterSystem)
private func OpenMirrorDirect() {
  if !this.mirrorRequested {
    return;
  }
  let ui = GameInstance.GetUISystem(this.GetGameInstance());
  let spawn = new inkMenuInstance_SpawnEvent();
  spawn.Init(n"OnVantorelOpenMirror", this.mirrorData);
  ui.QueueEvent(spawn);
  ui.QueueMenuEvent(n"OnVantorelOpenMirror", this.mirrorData);
}

// A scenario asks for the request: the first one takes it.
@addMethod(VantorelCharacterSystem)
public func TakeMirrorRequest(scenario: ref<inkMenuScenario>) -> Bool {
  if !this.mirrorRequested {
    return false;
  }
  this.mirrorRequested = false;
  return true;
}

@addMethod(VantorelCharacterSystem)
public func MirrorData() -> ref<MorphMenuUserData> {
  return this.mirrorData;
}

@addMethod(VantorelCharacterSystem)
public func SetMirrorScenario(scenario: ref<inkMenuScenario>) {
  this.mirrorScenario = scenario;
}

@addMethod(VantorelCharacterSystem)
public func SetMorphMenu(menu: ref<characterCreationBodyMorphMenu>) {
  this.morphMenu = menu;
}

@addMethod(VantorelCharacterSystem)
public func OnMirrorEntered(previous: CName) {
  if !this.inEditor {
    return;
  }
  this.mirrorEntered = true;
  this.Log("editor entered from " + NameToString(previous) + (this.lookMirror ? ", hidden look pass" : ""));
}

// The wizard's editor keeps what the player chose; the hidden pass only puts a saved look back.
@addMethod(VantorelCharacterSystem)
public func OnMirrorConfirmed() {
  if this.inEditor && !this.lookMirror {
    this.draftAppearance = VantorelAppearance.Capture(this.GetGameInstance());
  }
}

@addMethod(VantorelCharacterSystem)
public func OnMirrorClosed(accepted: Bool) {
  if !this.inEditor {
    return;
  }
  if this.lookMirror {
    this.OnLookClosed(accepted);
    return;
  }
  if accepted {
    this.RequestCreate();
  } else {
    this.formStep = 2;
  }
  if this.vistaFound {
    this.Schedule(n"previewon", 0.5);
  }
  this.Schedule(n"reopen", 1.0);
}

// After the wizard's editor: the editor state ends and the screen opens again, which asks for the
// list.
@addMethod(VantorelCharacterSystem)
private func ReopenAfterMirror() {
  if this.lookMirror {
    return;
  }
  this.inEditor = false;
  this.mirrorEntered = false;
  this.mirrorRequested = false;
  this.TryOpen();
}
