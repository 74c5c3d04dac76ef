module Vantorel.Characters

import Vantorel.Network.Managers.*

// Dressing the preview figure, a tick every 0.25 s from 0.5 s after its spawn: with the avatar
// mode "look" the figure stays hidden while the plug-in puts the shown character's look on it,
// and shows once the look is built.

// The figure's rebuilds since the preview came on.
@addField(VantorelCharacterSystem)
private let previewRebuilds: Int32;

@addField(VantorelCharacterSystem)
private let dressTicks: Int32;

@addField(VantorelCharacterSystem)
private let figureDressed: Bool;

@addMethod(VantorelCharacterSystem)
private func StartDressing() {
  this.dressTicks = 0;
  this.figureDressed = false;
  this.Schedule(n"copydress", 0.5);
}

@addMethod(VantorelCharacterSystem)
private func DressFigure() {
  if !this.previewOn || !IsDefined(this.figure) {
    return;
  }
  this.dressTicks += 1;
  let game = this.GetGameInstance();
  let net = GameInstance.GetNetworkGameSystem();
  let entity = GameInstance.FindEntityByID(game, this.figure.id) as ScriptedPuppet;
  if !IsDefined(GetPlayer(game)) || !IsDefined(entity) || !IsDefined(net) {
    if this.dressTicks < 40 {
      this.Schedule(n"copydress", 0.25);
    }
    return;
  }
  if Equals(net.AvatarMode(), "look") && !this.DressLook(net, entity) {
    this.Schedule(n"copydress", 0.25);
  }
}

// The wanted look on the figure; true once the figure needs no more ticks.
@addMethod(VantorelCharacterSystem)
private func DressLook(net: ref<NetworkGameSystem>, entity: ref<ScriptedPuppet>) -> Bool {
  let body = IsDefined(this.shown) ? this.shown.body : "";
  let wanted = StrBeginsWith(body, "L:1:") ? body : "";
  if !Equals(wanted, this.figure.look) {
    this.previewRebuilds += 1;
    this.RebuildFigure();
    return true;
  }
  if Equals(wanted, "") {
    return true;
  }
  if !this.figureDressed {
    if !entity.IsAttached() {
      return false;
    }
    VantorelAvatarLook.SetShown(entity, false);
    if net.ApplyLook(entity, wanted) > 0 || this.dressTicks >= 40 {
      this.figureDressed = true;
    }
    return false;
  }
  if (net.LookBuilt(entity) && this.dressTicks >= 3) || this.dressTicks >= 24 {
    VantorelAvatarLook.SetShown(entity, true);
    return true;
  }
  return false;
}
