module Vantorel.Camera

import Vantorel.Network.Managers.*

// Parts mode: the double is a copy walked by the AI towards where the player will be 0.25 s on,
// and put back onto the player where the walk falls behind or the player stands.
public class VantorelPartsWalk {
  public let command: ref<AICommand>;
  public let moveClass: Int32;
  private let sinceOrder: Float;

  // 0 idle, 1 walk, 2 run, 3 sprint.
  public static func MoveClass(speed: Float) -> Int32 {
    if speed < 0.3 {
      return 0;
    }
    if speed < 2.6 {
      return 1;
    }
    return speed < 5.2 ? 2 : 3;
  }

  public func Step(net: ref<NetworkGameSystem>, copy: ref<ScriptedPuppet>, player: ref<PlayerPuppet>, drive: ref<VantorelDoubleDrive>, dt: Float) {
    let at = player.GetWorldPosition();
    let yaw = Quaternion.ToEulerAngles(player.GetWorldOrientation()).Yaw;
    if !drive.moving {
      this.Stand(net, copy, at, yaw);
      return;
    }
    this.sinceOrder += dt;
    let moveClass = VantorelPartsWalk.MoveClass(drive.speed);
    if IsDefined(this.command) && moveClass == this.moveClass && !VantorelDoubleDrive.Reached(this.sinceOrder, 0.1) {
      return;
    }
    this.sinceOrder = 0.0;
    this.moveClass = moveClass;
    let ahead = new Vector4(at.X + drive.velocity.X * 0.25, at.Y + drive.velocity.Y * 0.25, at.Z, 1.0);
    this.command = net.MoveRemotePuppet(copy, ahead, yaw, moveClass);
    if !IsDefined(this.command) || VantorelDistance(copy.GetWorldPosition(), at) >= 6.0 {
      net.TeleportPuppet(copy, at, yaw);
    }
  }

  // The running command stops; the copy eases onto the player by a fifth each frame while it is
  // more than 0.08 m or 3 degrees off, at once from 3 m.
  private func Stand(net: ref<NetworkGameSystem>, copy: ref<ScriptedPuppet>, at: Vector4, yaw: Float) {
    if IsDefined(this.command) {
      net.StopAICommand(copy, this.command);
      this.command = null;
    }
    let from = copy.GetWorldPosition();
    let fromYaw = Quaternion.ToEulerAngles(copy.GetWorldOrientation()).Yaw;
    let off = VantorelDistance(from, at);
    let turn = VantorelDoubleDrive.Wrap(yaw - fromYaw);
    if off <= 0.08 && AbsF(turn) <= 3.0 {
      return;
    }
    let share = off > 3.0 ? 1.0 : 0.2;
    let angles: EulerAngles;
    angles.Yaw = fromYaw + turn * share;
    let to = new Vector4(from.X + (at.X - from.X) * share, from.Y + (at.Y - from.Y) * share, from.Z + (at.Z - from.Z) * share, 1.0);
    GameInstance.GetTeleportationFacility(net.GetGameInstance()).Teleport(copy, to, angles);
  }
}
