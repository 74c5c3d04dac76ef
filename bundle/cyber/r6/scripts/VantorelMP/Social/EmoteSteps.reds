module Vantorel.Social

import Vantorel.Camera.VantorelThirdPersonSystem

// One tick's step of a running pose: the own pose's checks, the device's spawn, the body's entry
// into the device's workspot, and the pose's end when its body or copy is gone. Times are
// simulation seconds.
public abstract class VantorelEmoteSteps {
  public static func Step(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) {
    if play.IsOwn() && !VantorelEmoteSteps.OwnGoesOn(system, play) {
      return;
    }
    if play.double && !VantorelEmoteSteps.DoubleGoesOn(system, play) {
      return;
    }
    if !play.HasDevice() {
      VantorelEmoteSteps.WithoutDevice(system, play);
      return;
    }
    if play.started {
      VantorelEmoteSteps.Started(system, play);
      return;
    }
    VantorelEmoteSteps.Waiting(system, play);
  }

  // The own pose ends when the player may no longer pose or walked off its place.
  private static func OwnGoesOn(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) -> Bool {
    if !system.CanPose() {
      system.StopLocal(true);
      return false;
    }
    let player = GetPlayer(system.GetGameInstance());
    if play.started && system.Now() - play.since > 1.0 && Vector4.Distance(player.GetWorldPosition(), play.origin) > 1.5 {
      system.Log("[emote] the player left the pose place, pose dropped");
      system.StopLocal(true);
      return false;
    }
    system.EnsureDouble(play.id);
    return true;
  }

  // The double's pose lasts as long as the same own pose.
  private static func DoubleGoesOn(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) -> Bool {
    let own = system.PlayOf("");
    if !IsDefined(own) || !Equals(own.id, play.id) {
      system.Finish(play);
      return false;
    }
    return true;
  }

  private static func WithoutDevice(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) {
    if system.Now() - play.since > 30.0 {
      system.Drop(play);
      return;
    }
    let game = system.GetGameInstance();
    if play.double {
      let body = VantorelEmoteSteps.DoubleBody(game);
      let player = GetPlayer(game);
      if IsDefined(body) && IsDefined(player) {
        play.target = body;
        play.device = VantorelEmoteWorld.SpawnDevice(game, system.Find(play.id), player.GetWorldPosition(), player.GetWorldOrientation());
      }
      return;
    }
    if play.IsRemote() {
      VantorelEmoteSteps.StartOnCopy(system, play);
    }
  }

  // The copy must sit in no vehicle and be loaded; a fresh play waits for the new body to have
  // been there for 3 ticks.
  private static func StartOnCopy(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) {
    let game = system.GetGameInstance();
    let copy = VantorelEmoteWorld.Copy(game, play.netId);
    if VantorelEmoteWorld.IsSeated(game, play.netId) || !IsDefined(copy) || !copy.IsAttached() || play.fresh && Equals(copy.GetEntityID(), play.stale) {
      play.freshTicks = 0;
      return;
    }
    VantorelEmoteWorld.Hold(play.netId, true);
    play.freshTicks += 1;
    if play.fresh && play.freshTicks < 3 {
      return;
    }
    play.target = copy;
    play.device = VantorelEmoteWorld.SpawnDevice(game, system.Find(play.id), copy.GetWorldPosition(), copy.GetWorldOrientation());
  }

  private static func Started(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) {
    let game = system.GetGameInstance();
    if play.double {
      let body = VantorelEmoteSteps.DoubleBody(game);
      let target = play.target;
      if !IsDefined(target) || !IsDefined(body) || !Equals(body.GetEntityID(), target.GetEntityID()) {
        system.Finish(play);
      }
      return;
    }
    if play.IsRemote() && VantorelEmoteWorld.IsSeated(game, play.netId) {
      system.Finish(play);
      return;
    }
    let target = play.target;
    if IsDefined(target) && target.IsAttached() {
      return;
    }
    if play.IsOwn() {
      system.StopLocal(true);
      return;
    }
    VantorelEmoteWorld.DeleteDevice(game, play.device);
    play.Restart(system.Now());
  }

  // The device spawned: the body enters its workspot once the previous pose's exit is over.
  private static func Waiting(system: ref<VantorelEmoteSystem>, play: ref<VantorelEmotePlay>) {
    let game = system.GetGameInstance();
    let device = VantorelEmoteWorld.Present(game, play.device);
    let body = play.target;
    if !IsDefined(device) || !IsDefined(body) || !body.IsAttached() {
      if system.Now() - play.since > 10.0 {
        system.Log("[emote] device did not spawn for " + play.id);
        system.Drop(play);
      }
      return;
    }
    if VantorelEmoteWorld.InWorkspot(game, body) && system.Now() - play.since < 3.0 {
      return;
    }
    if play.IsRemote() {
      if VantorelEmoteWorld.IsSeated(game, play.netId) {
        system.Finish(play);
        return;
      }
      VantorelEmoteWorld.Hold(play.netId, true);
      if !play.held {
        play.held = true;
        return;
      }
    }
    VantorelEmoteWorld.Enter(game, device, body);
    play.started = true;
    play.since = system.Now();
    system.Log("[emote] playing " + play.id + VantorelEmoteSteps.OnWhom(play));
    if play.IsOwn() {
      system.ThirdPersonTook();
    }
  }

  private static func OnWhom(play: ref<VantorelEmotePlay>) -> String {
    if play.IsOwn() {
      return " on the own body";
    }
    return " on " + play.netId + (play.fresh ? ", fresh body" : "");
  }

  // The third-person double's body while the pose view is on.
  private static func DoubleBody(game: GameInstance) -> ref<ScriptedPuppet> {
    let camera = VantorelThirdPersonSystem.Get(game);
    return IsDefined(camera) ? camera.PoseDouble() : null;
  }
}
