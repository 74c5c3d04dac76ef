module Vantorel.Network.Managers

// Street objects the driven car knocks down here go to the server, which hands them to the others.
public func VantorelReportBreaks(cars: ref<VantorelWorldVehicles>, net: ref<NetworkGameSystem>) {
  let vehicle = cars.SeatedVehicle();
  let polls = 0;
  while polls < 16 {
    polls += 1;
    let report = net.WorldDestructionPoll();
    if StrLen(report) == 0 {
      return;
    }
    let fields = StrSplit(report, "|");
    if ArraySize(fields) >= 5 && IsDefined(vehicle) {
      let point = new Vector4(VantorelNumberOr(fields[2], 0.0), VantorelNumberOr(fields[3], 0.0), VantorelNumberOr(fields[4], 0.0), 1.0);
      if VantorelDistance(vehicle.GetWorldPosition(), point) <= 12.0 {
        let speed = ClampF(vehicle.GetCurrentSpeed(), 1.0, 60.0);
        let at = VantorelPointText(point);
        cars.Send("/wd " + fields[0] + " " + fields[1] + " " + at + " " + FloatToStringPrec(speed, 1));
        cars.Log("[wd] broke " + fields[1] + " of " + fields[0] + " at " + at + ", sent");
      }
    }
  }
}

// Breaks from elsewhere, newest first, until the object is loaded here; far ones are dropped.
public func VantorelApplyBreaks(cars: ref<VantorelWorldVehicles>, net: ref<NetworkGameSystem>, queue: array<ref<VantorelWorldBreak>>) -> array<ref<VantorelWorldBreak>> {
  let player = GetPlayer(cars.GetGameInstance());
  let kept: array<ref<VantorelWorldBreak>>;
  let tried = 0;
  let i = ArraySize(queue) - 1;
  while i >= 0 {
    let broken = queue[i];
    i -= 1;
    if tried >= 24 || !IsDefined(player) {
      ArrayInsert(kept, 0, broken);
    } else {
      tried += 1;
      if !VantorelBreakDone(cars, net, player.GetWorldPosition(), broken) {
        ArrayInsert(kept, 0, broken);
      }
    }
  }
  return kept;
}

// Whether the break is over: applied, refused, too far or tried too long.
public func VantorelBreakDone(cars: ref<VantorelWorldVehicles>, net: ref<NetworkGameSystem>, player: Vector4, broken: ref<VantorelWorldBreak>) -> Bool {
  let point = new Vector4(broken.x, broken.y, broken.z, 1.0);
  if VantorelDistance(player, point) > 450.0 {
    return true;
  }
  broken.tries += 1;
  let result = net.WorldDestructionApply(broken.id, broken.component, broken.speed, broken.x, broken.y, broken.z);
  if result == 1 {
    cars.Log("[wd] " + broken.component + " of " + broken.id + " broken here after " + IntToString(broken.tries) + " tries");
  }
  return result != 0 || broken.tries > 480;
}

public func VantorelPointText(point: Vector4) -> String {
  return FloatToStringPrec(point.X, 2) + " " + FloatToStringPrec(point.Y, 2) + " " + FloatToStringPrec(point.Z, 2);
}
