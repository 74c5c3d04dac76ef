module Vantorel.World

import Vantorel.Network.Managers.NetworkGameSystem

// The owner's floor scan that the server starts: the player is held at each point of the floors
// above the start, the point is probed once it had 1.5 s to stream in, and the server hears which
// points are interiors.
public class VantorelFloorScan extends ScriptableSystem {
  private let running: Bool;
  private let start: Vector4;
  private let startAngles: EulerAngles;
  private let floors: array<Int32>;
  private let offsetsX: array<Float>;
  private let offsetsY: array<Float>;
  private let index: Int32;
  // Seconds the current point has had to stream in.
  private let waited: Float;
  private let lastAt: Float;
  private let height: Float;
  private let target: Vector4;
  private let interior: Int32;
  // Counts the scans, so that the timer of an earlier one stops.
  private let run: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelFloorScan> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelFloorScan") as VantorelFloorScan;
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
  }

  public func IsRunning() -> Bool {
    return this.running;
  }

  // The text after "SCANFLOORS|": from floor, to floor, floor height and grid flag, or "STOP".
  public func Start(arguments: String) {
    if Equals(arguments, "STOP") {
      this.Stop();
      return;
    }
    let fields = StrSplit(arguments, "|");
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(player) || ArraySize(fields) < 4 || !VantorelNumbers.IsNumber(fields[0]) || !VantorelNumbers.IsNumber(fields[1]) {
      return;
    }
    let from = StringToInt(fields[0]);
    let to = StringToInt(fields[1]);
    if from > to {
      return;
    }
    this.Finish("перезапуск");
    let height = VantorelNumbers.IsNumber(fields[2]) ? StringToFloat(fields[2]) : 0.0;
    this.height = height > 0.0 ? height : 4.0;
    this.Plan(from, to, Equals(fields[3], "1"));
    this.start = player.GetWorldPosition();
    this.startAngles = Quaternion.ToEulerAngles(player.GetWorldOrientation());
    this.running = true;
    this.run += 1;
    this.interior = 0;
    this.Hold(player, true);
    this.Send("START|" + VantorelFloorProbe.PositionText(this.start) + "|points=" + IntToString(ArraySize(this.floors)));
    this.BeginPoint(0);
    this.Later();
  }

  // The server called the scan off.
  public func Stop() {
    this.Finish("отменён сервером");
  }

  private func Finish(reason: String) {
    if !this.running {
      return;
    }
    this.running = false;
    let player = GetPlayer(this.GetGameInstance());
    if IsDefined(player) {
      VantorelTeleport.Go(this.GetGameInstance(), this.start, this.startAngles);
      this.Hold(player, false);
    }
    this.Send("END|" + reason + "|interior=" + IntToString(this.interior));
  }

  // Every 0.05 s: the player is kept at the point; the point is probed after 1.5 s there.
  public func Step(run: Int32) {
    if !this.running || run != this.run {
      return;
    }
    let game = this.GetGameInstance();
    let now = EngineTime.ToFloat(GameInstance.GetSimTime(game));
    this.waited += now - this.lastAt;
    this.lastAt = now;
    let player = GetPlayer(game);
    if IsDefined(player) && Vector4.Distance(player.GetWorldPosition(), this.target) > 0.3 {
      VantorelTeleport.Go(game, this.target, this.startAngles);
    }
    if this.waited >= 1.5 {
      this.ProbePoint();
      if this.index + 1 >= ArraySize(this.floors) {
        this.Finish("готово");
        return;
      }
      this.BeginPoint(this.index + 1);
    }
    this.Later();
  }

  // Escape released during a scan cancels it.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if this.running && Equals(evt.GetAction(), EInputAction.IACT_Release) && Equals(evt.GetKey(), EInputKey.IK_Escape) {
      this.Finish("отменён Esc");
    }
    return false;
  }

  // Per floor 25 points on a 5 x 5 grid 7.5 m apart around the start, or the start alone.
  private func Plan(from: Int32, to: Int32, grid: Bool) {
    ArrayClear(this.floors);
    ArrayClear(this.offsetsX);
    ArrayClear(this.offsetsY);
    let floor = from;
    while floor <= to {
      let cells = grid ? 5 : 1;
      let i = 0;
      while i < cells * cells {
        ArrayPush(this.floors, floor);
        ArrayPush(this.offsetsX, grid ? -15.0 + 7.5 * Cast<Float>(i % 5) : 0.0);
        ArrayPush(this.offsetsY, grid ? -15.0 + 7.5 * Cast<Float>(i / 5) : 0.0);
        i += 1;
      }
      floor += 1;
    }
  }

  private func BeginPoint(index: Int32) {
    let game = this.GetGameInstance();
    this.index = index;
    this.waited = 0.0;
    this.lastAt = EngineTime.ToFloat(GameInstance.GetSimTime(game));
    let up = Cast<Float>(this.floors[index]) * this.height;
    this.target = new Vector4(this.start.X + this.offsetsX[index], this.start.Y + this.offsetsY[index], this.start.Z + up, 1.0);
    VantorelTeleport.Go(game, this.target, this.startAngles);
  }

  private func ProbePoint() {
    let probe = VantorelFloorProbe.Run(this.GetGameInstance(), this.target);
    if probe.IsInterior() {
      this.interior += 1;
    }
    let offsets = FloatToStringPrec(this.offsetsX[this.index], 1) + "," + FloatToStringPrec(this.offsetsY[this.index], 1);
    this.Send(IntToString(this.floors[this.index]) + "|" + offsets + "|" + probe.Text() + "|" + VantorelFloorProbe.PositionText(this.target));
  }

  // Invulnerable and unable to move during the scan, so that the player can neither fall nor walk off.
  private func Hold(player: ref<PlayerPuppet>, on: Bool) {
    let game = this.GetGameInstance();
    let id = player.GetEntityID();
    let effects = GameInstance.GetStatusEffectSystem(game);
    if on {
      GameInstance.GetGodModeSystem(game).AddGodMode(id, gameGodModeType.Invulnerable, n"VantorelFloorScan");
      effects.ApplyStatusEffect(id, t"GameplayRestriction.NoMovement");
      return;
    }
    GameInstance.GetGodModeSystem(game).ClearGodMode(id, n"VantorelFloorScan");
    effects.RemoveStatusEffect(id, t"GameplayRestriction.NoMovement");
  }

  private func Later() {
    let step = new VantorelFloorScanStep();
    step.scan = this;
    step.run = this.run;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(step, 0.05, false);
  }

  private func Send(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.SendCharacterPacket("SCAN|" + text);
    }
  }
}

public class VantorelFloorScanStep extends DelayCallback {
  public let scan: wref<VantorelFloorScan>;
  public let run: Int32;

  public func Call() {
    let scan = this.scan;
    if IsDefined(scan) {
      scan.Step(this.run);
    }
  }
}
