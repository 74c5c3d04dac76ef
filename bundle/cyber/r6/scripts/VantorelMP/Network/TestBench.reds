module Vantorel.Network.Managers

import Vantorel.World.VantorelNumbers

// The test bench: "TEST|" lines of the server do what a key or a player would do, for live tests
// without a keyboard. It listens only with the local knob "test_bench" at 0.5 or more, which no
// shipped options file sets. The commands lie in TestBenchCommands.reds and the files beside it,
// the moves it carries the player through in TestBenchMoves.reds, the car's drive step in
// TestBenchDrive.reds.
public class VantorelTestBench extends ScriptableSystem {
  // The item record the double holds instead of the player's own; "" for the player's.
  public let hold: String;
  private let crouch: Bool;
  private let walk: ref<VantorelBenchWalk>;
  private let run: ref<VantorelBenchRun>;
  private let traversal: ref<VantorelBenchTraversal>;
  private let drive: ref<VantorelBenchDrive>;
  // Seconds until the vehicle camera's perspective is logged once more; 0 for no check.
  private let cameraCheck: Float;
  private let logLines: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelTestBench> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelTestBench") as VantorelTestBench;
  }

  // The bench has the double crouch as if the player did.
  public static func Crouch(game: GameInstance) -> Bool {
    let bench = VantorelTestBench.Get(game);
    return IsDefined(bench) && bench.crouch;
  }

  public func OnCommand(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || net.ConfigNumber("test_bench", 0.0) < 0.5 {
      return;
    }
    this.Log(text);
    let fields = StrSplit(text, "|");
    if ArraySize(fields) < 2 || StrLen(fields[1]) == 0 {
      this.Log("no command in the line");
      return;
    }
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(player) {
      this.Log("no player");
      return;
    }
    this.Run(player, fields);
  }

  // In this order: the camera check, the drive step, the traversal's start delay, then one
  // carried move: the traversal before the run before the walk.
  public func OnFrame(dt: Float) {
    if this.cameraCheck > 0.0 {
      this.CheckCamera(dt);
    }
    if IsDefined(this.drive) {
      this.DriveStep(dt);
    }
    if !IsDefined(this.walk) && !IsDefined(this.run) && !IsDefined(this.traversal) {
      return;
    }
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(player) {
      return;
    }
    // A slow frame carries no further than 0.05 s, so that a move never jumps.
    let step = MinF(dt, 0.05);
    if IsDefined(this.traversal) && this.traversal.delay > 0.0 {
      this.traversal.delay -= dt;
      if this.traversal.delay <= 0.0 {
        this.StartTraversal(player);
      }
    }
    if IsDefined(this.traversal) && this.traversal.delay <= 0.0 {
      this.CarryTraversal(player, step);
      return;
    }
    if IsDefined(this.run) {
      this.CarryRun(player, step);
      return;
    }
    if IsDefined(this.walk) {
      this.CarryWalk(player, step);
    }
  }

  // The field as a number: `fallback` when it is missing or empty, 0 when it is no finite number.
  public static func Number(fields: array<String>, index: Int32, fallback: Float) -> Float {
    if index >= ArraySize(fields) || StrLen(fields[index]) == 0 {
      return fallback;
    }
    return VantorelNumbers.Finite(fields[index]);
  }

  public static func Field(fields: array<String>, index: Int32) -> String {
    return index < ArraySize(fields) ? fields[index] : "";
  }

  public func Log(text: String) {
    this.Write("[bench] " + text);
  }

  // The bench's lines and its trace share one cap.
  private func Write(line: String) {
    if this.logLines >= 4000 {
      return;
    }
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      this.logLines += 1;
      net.Log(line);
    }
  }
}
