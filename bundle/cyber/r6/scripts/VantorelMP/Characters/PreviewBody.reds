module Vantorel.Characters

import Vantorel.Network.Managers.*

// The preview figure's body outside the look mode. In parts mode a figure that had to start as a
// crowd citizen is built again from parts once the avatar template can take it, then wears the
// player's clothes and gets the face morphs every 0.5 s, six times (they do not always take on a
// body that is still loading). In the other modes the player's captured meshes go onto the plain
// body, whose template meshes keep coming back while it loads.

// Ticks since the plain body was dressed, the dressing tick being 1; 0 before.
@addField(VantorelCharacterSystem)
private let bodyTicks: Int32;

@addField(VantorelCharacterSystem)
private let figureMorphs: Int32;

// A "copymorph" tick is on its way.
@addField(VantorelCharacterSystem)
private let morphPending: Bool;

@addMethod(VantorelCharacterSystem)
private func DressParts(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, entity: ref<ScriptedPuppet>) -> Bool {
  if !this.figure.fromParts {
    if this.previewRebuilds >= 3 {
      return true;
    }
    let body = IsDefined(this.shown) ? this.shown.body : "";
    if !VantorelPreview.PartsReady(net, player, body) {
      return this.dressTicks >= 40;
    }
    this.previewRebuilds += 1;
    this.RebuildFigure();
    return true;
  }
  if !entity.IsAttached() {
    return this.dressTicks >= 40;
  }
  VantorelAvatarRuntime.DressLike(this.GetGameInstance(), player, entity);
  this.figureMorphs = 0;
  if !this.morphPending {
    this.morphPending = true;
    this.Schedule(n"copymorph", 0.5);
  }
  return true;
}

@addMethod(VantorelCharacterSystem)
private func MorphFigure() {
  this.morphPending = false;
  let game = this.GetGameInstance();
  let net = GameInstance.GetNetworkGameSystem();
  let bodies = VantorelAvatarParts.Get(game);
  if !this.previewOn || !IsDefined(this.figure) || !this.figure.fromParts || this.figureMorphs >= 6 || !IsDefined(net) || !IsDefined(bodies) {
    return;
  }
  let entity = GameInstance.FindEntityByID(game, this.figure.id);
  if IsDefined(entity) {
    VantorelAvatarRuntime.ApplyMorphs(net, entity, bodies.PartsFor(VantorelPreview.SlotOwner(), this.figure.partsBody));
  }
  this.figureMorphs += 1;
  if this.figureMorphs < 6 {
    this.morphPending = true;
    this.Schedule(n"copymorph", 0.5);
  }
}

// The template's own meshes hidden on every tick; the face morphs on tick 2; the body's meshes
// loaded again on ticks 4 and 10; done on tick 16.
@addMethod(VantorelCharacterSystem)
private func DressPlain(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, entity: ref<ScriptedPuppet>) -> Bool {
  let bodies = VantorelAvatarParts.Get(this.GetGameInstance());
  if !IsDefined(bodies) {
    return true;
  }
  if this.bodyTicks == 0 {
    if !entity.IsAttached() {
      return this.dressTicks >= 40;
    }
    this.figure.partsBody = VantorelAvatarCapture.Capture(net, player);
    let captured = bodies.PartsFor(VantorelPreview.SlotOwner(), this.figure.partsBody);
    // Without meshes of the player's the crowd body stays as it is, rather than hidden whole.
    if ArraySize(captured) == 0 {
      return true;
    }
    if !bodies.ResolveMorphs(captured) {
      return this.dressTicks >= 40;
    }
    VantorelAvatarRuntime.ApplyRuntime(entity, captured, 1);
    this.bodyTicks = 1;
    return false;
  }
  this.bodyTicks += 1;
  VantorelAvatarRuntime.HideAttached(entity);
  if this.bodyTicks == 2 {
    VantorelAvatarRuntime.ApplyMorphs(net, entity, bodies.PartsFor(VantorelPreview.SlotOwner(), this.figure.partsBody));
  }
  if this.bodyTicks == 4 || this.bodyTicks == 10 {
    VantorelPreview.ReloadBody(entity);
  }
  return this.bodyTicks >= 16;
}
