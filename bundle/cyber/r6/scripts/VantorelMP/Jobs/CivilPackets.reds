module Vantorel.Jobs


// The server's civil job texts taken into the system's state. A text too short for its kind
// leaves the state as it was.
public abstract class VantorelCivilPackets {
  public static func Take(system: ref<VantorelCivilSystem>, text: String) {
    let kind = VantorelCivilPackets.Kind(text);
    switch kind {
      case "CIVJOB":
        VantorelCivilPackets.Job(system, StrSplit(text, "|"));
        break;
      case "CIVBAGS":
        VantorelCivilPackets.Bags(system, StrSplit(text, "~"));
        break;
      case "CIVCALLS":
        VantorelCivilPackets.Calls(system, StrSplit(text, "~"));
        break;
      case "CIVSKILL":
        VantorelCivilPackets.Skills(system, StrSplit(text, "|"));
        break;
      case "CIVOFFER":
        VantorelCivilPackets.Offer(system, StrSplit(text, "|"));
        break;
      case "CIVTAXI":
        VantorelCivilPackets.Taxi(system, StrSplit(text, "|"));
        break;
      case "CIVMETER":
        VantorelCivilPackets.Meter(system, StrSplit(text, "|"));
        break;
      case "CIVREPAIR":
        if VantorelCivilCar.Repair(system.GetGameInstance()) {
          VantorelJobsSystem.Get(system.GetGameInstance()).Notify("Машина отремонтирована", 3.0);
        }
        break;
      case "CIVCAR":
        VantorelCivilPackets.Car(system, StrSplit(text, "|"));
        break;
      case "CIVCARDEL":
        VantorelCivilCar.Remove(system.GetGameInstance());
        break;
    }
  }

  // The text up to its first "|" or "~".
  public static func Kind(text: String) -> String {
    let bar = StrFindFirst(text, "|");
    let tilde = StrFindFirst(text, "~");
    let end = bar < 0 || (tilde >= 0 && tilde < bar) ? tilde : bar;
    return end < 0 ? text : StrLeft(text, end);
  }

  // job|stage|x|y|z|label|seconds left|info; a target at X = Y = 0 is none.
  private static func Job(system: ref<VantorelCivilSystem>, fields: array<String>) {
    if ArraySize(fields) >= 9 {
      let game = system.GetGameInstance();
      system.job = fields[1];
      system.stage = StringToInt(fields[2]);
      system.label = fields[6];
      let seconds = StringToFloat(fields[7]);
      system.deadline = seconds > 0.0 ? system.Now() + seconds : 0.0;
      system.info = fields[8];
      VantorelCivilPackets.Target(system, VantorelCivilTexts.Point(fields[3], fields[4], fields[5]));
      if !Equals(system.job, "trash") {
        ArrayClear(system.bags);
        system.Pins().DropBags(game);
      }
      if !Equals(system.job, "taxi") {
        ArrayClear(system.calls);
      }
    }
    system.StartTick();
    system.RedrawApp();
  }

  // An unchanged target within 1 m keeps its pin; a taxi driver's pickup is always pinned anew.
  private static func Target(system: ref<VantorelCivilSystem>, target: Vector4) {
    let game = system.GetGameInstance();
    if target.X == 0.0 && target.Y == 0.0 {
      system.hasTarget = false;
      system.Pins().DropTarget(game);
      return;
    }
    let renew = Equals(system.job, "taxi") && system.stage == 1;
    let kept = system.hasTarget && !renew && Vector4.Distance(system.target, target) <= 1.0;
    system.target = target;
    system.hasTarget = true;
    if !kept {
      system.Pins().SetTarget(game, target);
    }
  }

  private static func Bags(system: ref<VantorelCivilSystem>, records: array<String>) {
    ArrayClear(system.bags);
    let i = 1;
    while i < ArraySize(records) {
      let fields = StrSplit(records[i], "|");
      if ArraySize(fields) >= 3 {
        ArrayPush(system.bags, VantorelCivilTexts.Point(fields[0], fields[1], fields[2]));
      }
      i += 1;
    }
    system.Pins().SetBags(system.GetGameInstance(), system.bags);
    system.StartTick();
  }

  private static func Calls(system: ref<VantorelCivilSystem>, records: array<String>) {
    ArrayClear(system.calls);
    let i = 1;
    while i < ArraySize(records) {
      let call = VantorelCivilCall.Parse(records[i]);
      if IsDefined(call) {
        ArrayPush(system.calls, call);
      }
      i += 1;
    }
    system.RedrawApp();
  }

  private static func Skills(system: ref<VantorelCivilSystem>, groups: array<String>) {
    ArrayClear(system.skills);
    let i = 1;
    while i < ArraySize(groups) {
      let skill = VantorelCivilSkill.Parse(groups[i]);
      if IsDefined(skill) {
        ArrayPush(system.skills, skill);
      }
      i += 1;
    }
    system.RedrawApp();
  }

  // price|mechanic name; valid for 60 s.
  private static func Offer(system: ref<VantorelCivilSystem>, fields: array<String>) {
    system.offerPrice = ArraySize(fields) > 1 ? Max(0, StringToInt(fields[1])) : 0;
    system.offerName = ArraySize(fields) > 2 ? fields[2] : "";
    system.offerUntil = system.Now() + 60.0;
    if system.offerPrice > 0 {
      VantorelJobsSystem.Get(system.GetGameInstance()).Notify("Механик " + system.offerName + ": ремонт за €$ " + IntToString(system.offerPrice) + ", [F] оплатить", 8.0);
    }
    system.StartTick();
  }

  private static func Taxi(system: ref<VantorelCivilSystem>, fields: array<String>) {
    if ArraySize(fields) < 3 {
      return;
    }
    system.taxiState = StringToInt(fields[1]);
    system.taxiText = fields[2];
    if system.taxiState == 0 {
      system.meter = "";
    }
    if StrLen(system.taxiText) > 0 {
      VantorelJobsSystem.Get(system.GetGameInstance()).Notify("ТАКСИ: " + system.taxiText, 5.0);
    }
    system.StartTick();
    system.RedrawApp();
  }

  private static func Meter(system: ref<VantorelCivilSystem>, fields: array<String>) {
    if ArraySize(fields) < 3 {
      return;
    }
    system.meter = VantorelCivilTexts.Meter(fields[1], fields[2]);
    system.RedrawApp();
  }

  private static func Car(system: ref<VantorelCivilSystem>, fields: array<String>) {
    if ArraySize(fields) >= 2 && VantorelCivilCar.Spawn(system.GetGameInstance(), fields[1]) {
      VantorelJobsSystem.Get(system.GetGameInstance()).Notify("Служебное такси Delamain рядом", 4.0);
    }
  }
}
