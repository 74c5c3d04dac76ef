module Vantorel.Characters

import Vantorel.Network.Managers.VantorelAvatarCapture

// Each teleport of the stage counts here, so that the look pass waits until the player stands.
@addField(VantorelCharacterSystem)
private let stageMoves: Int32;

@addMethod(VantorelCharacterSystem)
public func CountStageMove() {
  this.stageMoves += 1;
}

@addField(VantorelCharacterSystem)
private let lookWaitSteps: Int32;

@addField(VantorelCharacterSystem)
private let lookQuietSteps: Int32;

@addField(VantorelCharacterSystem)
private let lookSeenMoves: Int32;

// The editor's option list came: the saved options are being set.
@addField(VantorelCharacterSystem)
private let lookListed: Bool;

@addField(VantorelCharacterSystem)
private let lookPasses: Int32;

// The options set in this pass, by key: each is set once.
@addField(VantorelCharacterSystem)
private let lookSetKeys: array<String>;

@addField(VantorelCharacterSystem)
private let lookMissing: Int32;

@addField(VantorelCharacterSystem)
private let lookSaved: Int32;

@addField(VantorelCharacterSystem)
private let backdropDropped: Bool;

// The hidden pass waits until the player stands still: 5 quiet steps of 0.5 s, a stage teleport
// starting the count anew, and never longer than 40 steps.
@addMethod(VantorelCharacterSystem)
private func BeginLookWait() {
  this.lookWaitSteps = 0;
  this.lookQuietSteps = 0;
  this.lookSeenMoves = this.stageMoves;
  this.Schedule(n"lookwait", 0.5);
}

@addMethod(VantorelCharacterSystem)
private func LookWaitStep() {
  this.lookWaitSteps += 1;
  if this.stageMoves != this.lookSeenMoves {
    this.lookSeenMoves = this.stageMoves;
    this.lookQuietSteps = 0;
  } else {
    this.lookQuietSteps += 1;
  }
  if this.lookQuietSteps >= 5 || this.lookWaitSteps >= 40 {
    this.OpenLookMirror();
    return;
  }
  this.Schedule(n"lookwait", 0.5);
}

@addMethod(VantorelCharacterSystem)
private func OpenLookMirror() {
  this.inEditor = true;
  this.lookMirror = true;
  this.mirrorEntered = false;
  this.lookListed = false;
  this.lookPasses = 0;
  this.backdropDropped = false;
  ArrayClear(this.lookSetKeys);
  this.Log("restoring the saved look after " + IntToString(this.lookWaitSteps) + " steps");
  this.RequestMirror();
}

// The hidden editor is open.
@addMethod(VantorelCharacterSystem)
public func IsLookPassRunning() -> Bool {
  return this.inEditor && this.lookMirror;
}

// The option list is ready: the editor stays invisible and the saved options are set.
@addMethod(VantorelCharacterSystem)
public func OnEditorList(menu: ref<characterCreationBodyMorphMenu>) {
  if !this.IsLookPassRunning() || this.lookListed {
    return;
  }
  this.lookListed = true;
  let root = menu.GetRootWidget();
  if IsDefined(root) {
    root.SetVisible(false);
  }
  this.LookPass();
}

// One pass over the editor's options; options that depend on others show up after the first
// pass, so it repeats every 0.4 s while a pass changed something, 6 passes at most.
@addMethod(VantorelCharacterSystem)
private func LookPass() {
  if !this.IsLookPassRunning() {
    return;
  }
  this.lookPasses += 1;
  let changed = this.SetSavedOptions();
  if this.lookPasses == 1 || changed && this.lookPasses < 6 {
    this.Schedule(n"lookpass", 0.4);
    return;
  }
  this.FinishLookPass();
}

// Sets each saved option the editor knows, once a pass; true when one changed.
@addMethod(VantorelCharacterSystem)
private func SetSavedOptions() -> Bool {
  let customization = GameInstance.GetCharacterCustomizationSystem(this.GetGameInstance());
  let saved = this.SavedEntries();
  this.lookSaved = ArraySize(saved);
  this.lookMissing = this.lookSaved;
  if !IsDefined(customization) {
    return false;
  }
  let matched = 0;
  let changed = false;
  for option in customization.GetUnitedOptions(true, true, true) {
    if IsDefined(option.info) {
      let key = VantorelAppearance.Key(option);
      for entry in saved {
        if StrBeginsWith(entry, key) {
          matched += 1;
          let index = VantorelCharacter.Number(StrMid(entry, StrLen(key), StrLen(entry)), -1);
          if index >= 0 && option.isActive && index != option.GetCurrentIndex() && !ArrayContains(this.lookSetKeys, key) {
            customization.ApplyChangeToOption(option, Cast<Uint32>(index));
            ArrayPush(this.lookSetKeys, key);
            changed = true;
          }
          break;
        }
      }
    }
  }
  this.lookMissing = this.lookSaved - matched;
  return changed;
}

@addMethod(VantorelCharacterSystem)
private func SavedEntries() -> array<String> {
  let entries: array<String>;
  if !IsDefined(this.selected) {
    return entries;
  }
  for entry in StrSplit(this.selected.appearance, ",") {
    if !Equals(entry, "") {
      ArrayPush(entries, entry);
    }
  }
  return entries;
}

// More than half of the saved look unknown to the editor: the player keeps the base look rather
// than a mix; else the game rebuilds the player through its own confirm.
@addMethod(VantorelCharacterSystem)
private func FinishLookPass() {
  this.Log("saved look: " + IntToString(this.lookSaved - this.lookMissing) + " options matched, " + IntToString(this.lookMissing) + " missing, " + IntToString(this.lookPasses) + " passes");
  if this.lookMissing * 2 > this.lookSaved {
    GameInstance.GetCharacterCustomizationSystem(this.GetGameInstance()).CancelFinalizedStateUpdate();
    this.lookState = 2;
    return;
  }
  this.lookState = 1;
  let menu = this.morphMenu;
  if IsDefined(menu) {
    menu.ConfirmCustomizedCharacter();
  }
}

@addMethod(VantorelCharacterSystem)
private func OnLookClosed(accepted: Bool) {
  this.inEditor = false;
  this.lookMirror = false;
  this.mirrorRequested = false;
  this.ArmBenchView();
  if !accepted || this.lookState != 1 {
    this.lookState = 2;
    return;
  }
  this.Schedule(n"lookcapture", 1.0);
}

// The restored look becomes the selected character's body: what other players and the preview see.
@addMethod(VantorelCharacterSystem)
private func CaptureRestoredLook() {
  let net = GameInstance.GetNetworkGameSystem();
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(net) || !IsDefined(player) || !IsDefined(this.selected) {
    return;
  }
  this.selected.body = VantorelAvatarCapture.CaptureLook(net, player);
}

// A pass that still runs after 12 s gives up: the player keeps the base look.
@addMethod(VantorelCharacterSystem)
private func LookGuard() {
  if !this.IsLookPassRunning() {
    return;
  }
  this.Log("the look pass did not finish in 12 s, the base look stays");
  this.mirrorRequested = false;
  this.lookState = 2;
  if this.mirrorEntered {
    GameInstance.GetUISystem(this.GetGameInstance()).QueueMenuEvent(n"OnCancel");
    return;
  }
  this.inEditor = false;
  this.lookMirror = false;
}

// The editor's solid backdrop would cover the world while the hidden pass runs: it is dropped
// once, and requested again as the editor goes, so that the menu's own restore finds it.
@addMethod(VantorelCharacterSystem)
public func DropBackdrop() {
  if this.backdropDropped {
    return;
  }
  this.backdropDropped = true;
  GameInstance.GetUISystem(this.GetGameInstance()).RestorePreviousVisualState(n"inkInGameMenuStateSolid");
}

@addMethod(VantorelCharacterSystem)
public func BalanceBackdrop() {
  if !this.backdropDropped {
    return;
  }
  this.backdropDropped = false;
  GameInstance.GetUISystem(this.GetGameInstance()).RequestNewVisualState(n"inkInGameMenuStateSolid");
}
