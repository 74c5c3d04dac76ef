module Vantorel.Camera

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Network.Managers.*

// Once per session a hidden double takes the look in the background, so that the first F5
// finds everything loaded: only in look mode with "tpp_warm" on, made once the player stands free
// (on foot, on the ground, still), removed as soon as it is built or after 15 s.
public class VantorelTppWarmUp {
  private let done: Bool;
  private let id: EntityID;
  private let clock: Float;
  private let isolated: Bool;
  private let body: String;
  private let captured: Bool;
  private let lookTaken: Bool;
  private let tries: Int32;

  public static func MostSeconds() -> Float {
    return 15.0;
  }

  public func Tick(player: ref<PlayerPuppet>, dt: Float) {
    let net = GameInstance.GetNetworkGameSystem();
    if this.done || !IsDefined(net) || !IsDefined(player) {
      return;
    }
    let game = GetGameInstance();
    if !VantorelIdSet(this.id) {
      this.Start(net, game, player);
      return;
    }
    this.clock += dt;
    let copy = VantorelDoubleBody.Find(game, this.id);
    if IsDefined(copy) && copy.IsAttached() && this.Built(net, player, copy) {
      this.Finish(game, "built after " + FloatToStringPrec(this.clock, 2) + " s");
      return;
    }
    if VantorelDoubleDrive.Reached(this.clock, VantorelTppWarmUp.MostSeconds()) {
      this.Finish(game, "not built after " + FloatToStringPrec(this.clock, 2) + " s");
    }
  }

  public func Done() -> Bool {
    return this.done;
  }

  private func Start(net: ref<NetworkGameSystem>, game: GameInstance, player: ref<PlayerPuppet>) {
    if net.ConfigNumber("tpp_warm", 1.0) < 0.5 || !Equals(net.AvatarMode(), "look") {
      this.done = true;
      return;
    }
    // Before a character is played the look that the first F5 needs is not known.
    let characters = VantorelCharacterSystem.Get(game);
    if !IsDefined(characters) || !characters.IsPlaying() || !VantorelTppWarmUp.StandsFree(net, player) {
      return;
    }
    this.id = VantorelDoubleBody.SpawnLook(game, player);
    this.done = !VantorelIdSet(this.id);
    VantorelDoubleBody.Log(this.done ? "warm-up double not spawned" : "warm-up double spawned");
  }

  // Hidden and isolated, the look tried each frame until taken; then built or not.
  private func Built(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, copy: ref<ScriptedPuppet>) -> Bool {
    if !this.isolated {
      this.isolated = true;
      VantorelDoubleBody.Isolate(copy);
      VantorelAvatarLook.SetShown(copy, false);
    }
    if this.lookTaken {
      return net.LookBuilt(copy);
    }
    if !this.captured {
      this.captured = true;
      this.body = VantorelAvatarCapture.CaptureLook(net, player);
    }
    this.tries += 1;
    if !Equals(this.body, "") && net.ApplyLook(copy, this.body) > 0 {
      this.lookTaken = true;
      VantorelDoubleBody.Log("warm-up look taken after " + FloatToStringPrec(this.clock, 2) + " s, " + IntToString(this.tries) + " tries");
    }
    return false;
  }

  private func Finish(game: GameInstance, how: String) {
    VantorelDoubleBody.Delete(game, this.id);
    this.done = true;
    VantorelDoubleBody.Log("warm-up double removed, " + how);
  }

  // On foot, on the ground and still.
  private static func StandsFree(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>) -> Bool {
    let velocity = player.GetLinearVelocity();
    let still = velocity.X * velocity.X + velocity.Y * velocity.Y < 0.04;
    return still && !VantorelIdSet(net.LocalSeatEntity()) && (net.LocalMoveFlags() & 4) == 0;
  }
}
