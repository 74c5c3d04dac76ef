module Vantorel.Network.Managers

import Vantorel.Rp.VantorelRpScreen

// The moves the bench carries the player through, a frame step at a time, each step set through
// the teleportation facility: a walk along the facing, a run in a circle and an own climb or
// vault for the double.

public class VantorelBenchWalk {
  public let left: Float;
  public let forward: Float;
  public let right: Float;

  public static func Create(forward: Float, right: Float, seconds: Float) -> ref<VantorelBenchWalk> {
    let walk = new VantorelBenchWalk();
    walk.forward = forward;
    walk.right = right;
    walk.left = seconds;
    return walk;
  }
}

public class VantorelBenchRun {
  public let left: Float;
  public let elapsed: Float;
  // 0: the speed grows from a jog to a sprint.
  public let speed: Float;

  public static func Create(seconds: Float, speed: Float) -> ref<VantorelBenchRun> {
    let run = new VantorelBenchRun();
    run.left = seconds;
    run.speed = speed;
    return run;
  }

  public func Speed() -> Float {
    if this.speed > 0.0 {
      return this.speed;
    }
    if this.elapsed < 3.0 {
      return 1.8;
    }
    return this.elapsed < 7.0 ? 4.6 : 6.6;
  }
}

public class VantorelBenchTraversal {
  public let kind: Int32;
  public let way: Float;
  public let rise: Float;
  public let fast: Bool;
  public let total: Float;
  public let elapsed: Float;
  // Seconds in the air before the move starts.
  public let delay: Float;
  public let from: Vector4;
  public let to: Vector4;
}

// The player's place and heading set at once, the way every carried step goes.
@addMethod(VantorelTestBench)
private func Carry(player: ref<PlayerPuppet>, position: Vector4, yaw: Float) {
  GameInstance.GetTeleportationFacility(this.GetGameInstance()).Teleport(player, position, VantorelBenchYaw(yaw));
}

public func VantorelBenchForward(yaw: Float) -> Vector4 {
  let radians = Deg2Rad(yaw);
  return new Vector4(-SinF(radians), CosF(radians), 0.0, 0.0);
}

@addMethod(VantorelTestBench)
private func CarryWalk(player: ref<PlayerPuppet>, step: Float) {
  let used = MinF(step, this.walk.left);
  let yaw = VantorelRpScreen.Yaw(player);
  let forward = VantorelBenchForward(yaw);
  let right = VantorelBenchForward(yaw - 90.0);
  let at = player.GetWorldPosition();
  let x = (forward.X * this.walk.forward + right.X * this.walk.right) * used;
  let y = (forward.Y * this.walk.forward + right.Y * this.walk.right) * used;
  this.Carry(player, new Vector4(at.X + x, at.Y + y, at.Z, 1.0), yaw);
  this.walk.left -= used;
  if this.walk.left <= 0.0 {
    this.walk = null;
  }
}

// The heading turns 35 degrees a second; the speed wavers by up to half a metre a second.
@addMethod(VantorelTestBench)
private func CarryRun(player: ref<PlayerPuppet>, step: Float) {
  let used = MinF(step, this.run.left);
  let speed = this.run.Speed() + RandRangeF(-0.5, 0.5);
  let yaw = VantorelRpScreen.Yaw(player) + 35.0 * used;
  let forward = VantorelBenchForward(yaw);
  let at = player.GetWorldPosition();
  this.Carry(player, new Vector4(at.X + forward.X * speed * used, at.Y + forward.Y * speed * used, at.Z, 1.0), yaw);
  this.run.elapsed += used;
  this.run.left -= used;
  if this.run.left <= 0.0 {
    this.run = null;
  }
}

// "trv|kind|way|rise|seconds|fast|hop": a climb (3) or vault (4) of `way` metres forward and
// `rise` up; with a hop the player is put 1 m up first and the move starts that much later.
@addMethod(VantorelTestBench)
private func Traverse(player: ref<PlayerPuppet>, fields: array<String>, kind: Int32) {
  let traversal = new VantorelBenchTraversal();
  traversal.kind = kind;
  traversal.way = VantorelTestBench.Number(fields, 3, 0.0);
  traversal.rise = VantorelTestBench.Number(fields, 4, 0.0);
  traversal.total = MaxF(VantorelTestBench.Number(fields, 5, 1.2), 0.2);
  traversal.fast = VantorelTestBench.Number(fields, 6, 0.0) > 0.5;
  traversal.delay = VantorelTestBench.Number(fields, 7, 0.0);
  this.traversal = traversal;
  if traversal.delay > 0.0 {
    let at = player.GetWorldPosition();
    this.Carry(player, new Vector4(at.X, at.Y, at.Z + 1.0, 1.0), VantorelRpScreen.Yaw(player));
    return;
  }
  this.StartTraversal(player);
}

// The double hears of the move: kind, from, to, height, depth and fast, with two decimals.
@addMethod(VantorelTestBench)
private func StartTraversal(player: ref<PlayerPuppet>) {
  let traversal = this.traversal;
  let forward = VantorelBenchForward(VantorelRpScreen.Yaw(player));
  traversal.delay = 0.0;
  traversal.from = player.GetWorldPosition();
  traversal.to = new Vector4(traversal.from.X + forward.X * traversal.way, traversal.from.Y + forward.Y * traversal.way, traversal.from.Z + traversal.rise, 1.0);
  let depth = traversal.kind == 4 ? traversal.way * 0.5 : 0.5;
  let line = IntToString(traversal.kind) + "|" + VantorelBenchPoint(traversal.from) + "|" + VantorelBenchPoint(traversal.to) + "|" + FloatToStringPrec(MaxF(traversal.rise, 1.0), 2) + "|" + FloatToStringPrec(depth, 2) + "|" + (traversal.fast ? "1" : "0");
  this.Log("trv " + line);
  this.OwnTraversal(line);
}

@addMethod(VantorelTestBench)
private func CarryTraversal(player: ref<PlayerPuppet>, step: Float) {
  let traversal = this.traversal;
  traversal.elapsed += step;
  // The frames' steps add up to the total only nearly.
  let share = traversal.elapsed + 0.0001 >= traversal.total ? 1.0 : traversal.elapsed / traversal.total;
  let from = traversal.from;
  let to = traversal.to;
  let at = new Vector4(from.X + (to.X - from.X) * share, from.Y + (to.Y - from.Y) * share, from.Z + (to.Z - from.Z) * share, 1.0);
  this.Carry(player, at, VantorelRpScreen.Yaw(player));
  if share >= 1.0 {
    this.traversal = null;
    this.OwnTraversal("0");
  }
}

@addMethod(VantorelTestBench)
private func OwnTraversal(line: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.OwnTraversal(line);
  }
}

// "x|y|z" with two decimals.
public func VantorelBenchPoint(at: Vector4) -> String {
  return FloatToStringPrec(at.X, 2) + "|" + FloatToStringPrec(at.Y, 2) + "|" + FloatToStringPrec(at.Z, 2);
}
