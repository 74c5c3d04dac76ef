module Vantorel.Characters

import Vantorel.Network.Managers.*

// Dressing the preview figure, a tick every 0.25 s from 0.5 s after its spawn, by the plug-in's
// avatar mode: "look" keeps the figure hidden while the plug-in puts the shown character's look
// on it, then its clothes, and shows it once the look is built; "parts" and the other modes are
// in PreviewBody.reds.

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
  this.bodyTicks = 0;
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
  let player = GetPlayer(game);
  let entity = GameInstance.FindEntityByID(game, this.figure.id) as ScriptedPuppet;
  if !IsDefined(player) || !IsDefined(entity) || !IsDefined(net) {
    if this.dressTicks < 40 {
      this.Schedule(n"copydress", 0.25);
    }
    return;
  }
  let mode = net.AvatarMode();
  let done: Bool;
  if Equals(mode, "look") {
    done = this.DressLook(net, entity);
  } else if Equals(mode, "parts") {
    done = this.DressParts(net, player, entity);
  } else {
    done = this.DressPlain(net, player, entity);
  }
  if !done {
    this.Schedule(n"copydress", 0.25);
  }
}

// The wanted look and clothes on the figure; true once the figure needs no more ticks.
@addMethod(VantorelCharacterSystem)
private func DressLook(net: ref<NetworkGameSystem>, entity: ref<ScriptedPuppet>) -> Bool {
  let body = IsDefined(this.shown) ? this.shown.body : "";
  let worn = IsDefined(this.shown) ? this.shown.worn : "";
  let wanted = StrBeginsWith(body, "L:1:") ? body : "";
  if !Equals(wanted, this.figure.look) || !Equals(worn, this.figure.worn) {
    this.previewRebuilds += 1;
    this.RebuildFigure();
    return true;
  }
  if Equals(wanted, "") {
    return true;
  }
  if !this.figureDressed {
    if !entity.IsAttached() {
      return this.dressTicks >= 40;
    }
    VantorelAvatarLook.SetShown(entity, false);
    if net.ApplyLook(entity, wanted) > 0 || this.dressTicks >= 40 {
      this.figureDressed = true;
      this.WearClothes(entity);
    }
    return false;
  }
  if (net.LookBuilt(entity) && this.dressTicks >= 3) || this.dressTicks >= 24 {
    VantorelAvatarLook.SetShown(entity, true);
    return true;
  }
  return false;
}
