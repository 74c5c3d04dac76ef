module Vantorel.Characters

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.World.VantorelTeleport

// The stage's walk over its points: the vistas while the screens are open, then the street spawn
// points once a character is chosen. Each point is tried in turn and probed 1.5 s after the move.

// Searching the vistas (else the spawn points).
@addField(VantorelCharacterSystem)
private let stageVista: Bool;

@addField(VantorelCharacterSystem)
private let stageIndex: Int32;

// The stage stands on a vista: the preview may come on (again after the editor).
@addField(VantorelCharacterSystem)
private let vistaFound: Bool;

// Teleports repeated on the current point because the player did not land near it.
@addField(VantorelCharacterSystem)
private let stageRetries: Int32;

@addField(VantorelCharacterSystem)
private let hudControllers: array<wref<inkGameController>>;

@addMethod(VantorelCharacterSystem)
private func StartStage() {
  VantorelThirdPersonSystem.ForceFirst(this.GetGameInstance(), "character screen");
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(player) {
    return;
  }
  this.stageActive = true;
  this.vistaFound = false;
  this.ShowHud(false);
  GameInstance.GetGodModeSystem(this.GetGameInstance()).AddGodMode(player.GetEntityID(), gameGodModeType.Invulnerable, n"VantorelCharSelect");
  let audio = GameInstance.GetAudioSystem(this.GetGameInstance());
  audio.Play(n"ui_main_menu_loop_stop");
  audio.Play(n"mus_game_menus_02_character_creation");
  this.StartSearch(true);
}

@addMethod(VantorelCharacterSystem)
private func EndStage() {
  this.PreviewOff();
  this.stageActive = false;
  this.ShowHud(true);
  let audio = GameInstance.GetAudioSystem(this.GetGameInstance());
  audio.Play(n"mus_game_menus_02_character_creation_stop");
  audio.NotifyGameTone(n"EnterPublic");
  this.FreshStart();
  this.StartSearch(false);
}

@addMethod(VantorelCharacterSystem)
private func StartSearch(vista: Bool) {
  this.stageVista = vista;
  this.stageIndex = 0;
  this.stageRetries = 0;
  this.PlaceAtCandidate();
}

@addMethod(VantorelCharacterSystem)
private func NextCandidate() {
  this.stageIndex += 1;
  this.stageRetries = 0;
  this.PlaceAtCandidate();
}

@addMethod(VantorelCharacterSystem)
private func PlaceAtCandidate() {
  this.CountStageMove();
  let point = VantorelStage.Point(this.stageVista, this.stageIndex);
  VantorelTeleport.Go(this.GetGameInstance(), point, VantorelStage.Angles(VantorelStage.PointHeading(point, this.stageVista)));
  this.Schedule(n"stageprobe", 1.5);
}

// Where the move landed: again when it fell short, on to the next point without ground, then the
// spot around the point. The last point is kept whatever the checks say.
@addMethod(VantorelCharacterSystem)
private func ProbeStage() {
  if this.IsLookPassRunning() {
    this.Schedule(n"stageprobe", 1.0);
    return;
  }
  let game = this.GetGameInstance();
  let player = GetPlayer(game);
  if !IsDefined(player) {
    return;
  }
  this.CountStageMove();
  let point = VantorelStage.Point(this.stageVista, this.stageIndex);
  if Vector4.Distance2D(player.GetWorldPosition(), point) > 10.0 && this.stageRetries < 3 {
    this.stageRetries += 1;
    this.PlaceAtCandidate();
    return;
  }
  let last = VantorelStage.IsLast(this.stageIndex);
  if !last && !VantorelStage.HasGround(game, point) {
    this.NextCandidate();
    return;
  }
  let spot = this.stageVista ? VantorelStage.FindPreviewSpot(game, point) : VantorelStage.FindOpenStreet(game, point);
  if IsDefined(spot) {
    VantorelTeleport.Go(game, spot.position, VantorelStage.Angles(spot.heading));
  } else if !last {
    this.NextCandidate();
    return;
  }
  if this.stageVista {
    this.vistaFound = true;
    this.Schedule(n"previewon", 0.5);
  } else {
    GameInstance.GetGodModeSystem(game).ClearGodMode(player.GetEntityID(), n"VantorelCharSelect");
  }
}

// The subtitle and phone HUD keep away from the stage; one that comes up during it is hidden at
// once.
@addMethod(VantorelCharacterSystem)
public func RegisterHudController(controller: ref<inkGameController>, isPhone: Bool) {
  ArrayPush(this.hudControllers, controller);
  if this.stageActive {
    VantorelCharacterSystem.ShowRoot(controller, false);
  }
}

@addMethod(VantorelCharacterSystem)
private func ShowHud(visible: Bool) {
  for controller in this.hudControllers {
    VantorelCharacterSystem.ShowRoot(controller, visible);
  }
}

@addMethod(VantorelCharacterSystem)
private static func ShowRoot(controller: wref<inkGameController>, visible: Bool) {
  if IsDefined(controller) && IsDefined(controller.GetRootWidget()) {
    controller.GetRootWidget().SetVisible(visible);
  }
}
