module Vantorel.Tests.Factions.Jobs

import Vantorel.Jobs.*
import Vantorel.World.VantorelMapRegistry

// The map pins the jobs put up, one line each: "variant|x|y|z|walls|r,g,b" (tint in 0..255, "-"
// without one), sorted by the registry's order.
public static func TestJobsPins() -> String {
  let game = GetGameInstance();
  let registry = VantorelMapRegistry.Get(game);
  let lines = "";
  for pin in GameInstance.GetMappinSystem(game).GetMappins() {
    let id = pin.GetNewMappinID();
    if registry.Has(id) {
      let at = pin.GetWorldPosition();
      let tint = "-";
      if registry.HasTint(id) {
        let color = registry.TintOf(id);
        tint = IntToString(Cast<Int32>(color.Red * 255.0 + 0.5)) + "," + IntToString(Cast<Int32>(color.Green * 255.0 + 0.5)) + "," + IntToString(Cast<Int32>(color.Blue * 255.0 + 0.5));
      }
      lines += (StrLen(lines) > 0 ? "\n" : "") + IntToString(Cast<Int32>(EnumInt(pin.GetVariant()))) + "|" + FloatToStringPrec(at.X, 1) + "|" + FloatToStringPrec(at.Y, 1)
        + "|" + FloatToStringPrec(at.Z, 1) + "|" + (pin.IsVisibleThroughWalls() ? "walls" : "-") + "|" + tint;
    }
  }
  return lines;
}


public static func TestJobsHeat() -> Int32 {
  return PreventionSystem.Get(GetGameInstance()).GetHeatStage();
}

public static func TestJobsHeatReason() -> String {
  return PreventionSystem.Get(GetGameInstance()).GetLastHeatChangeReason();
}

// The game changes the heat stage on its own.
public static func TestJobsSetGameHeat(level: Int32) {
  PreventionSystem.Get(GetGameInstance()).ChangeHeatStage(IntEnum<EPreventionHeatStage>(level), "game");
}

// The game takes a status effect off the player.
public static func TestJobsDropEffect(record: String) {
  let player = GetPlayer(GetGameInstance());
  GameInstance.GetStatusEffectSystem(GetGameInstance()).RemoveStatusEffect(player.GetEntityID(), TDBID.Create(record));
}

public static func TestJobsHasEffect(record: String) -> Bool {
  let player = GetPlayer(GetGameInstance());
  return GameInstance.GetStatusEffectSystem(GetGameInstance()).HasStatusEffect(player.GetEntityID(), TDBID.Create(record));
}

// The hint as the player sees it: "action|title|caption", or "" while hidden.
@addMethod(VantorelJobsSystem)
public func TestJobsHint() -> String {
  if !IsDefined(this.hint) || !this.hint.IsOn() {
    return "";
  }
  return this.hintAction + "|" + this.hint.Title() + "|" + this.hint.Caption();
}

@addMethod(VantorelJobsSystem)
public func TestJobsHintObject() -> ref<VantorelJobHint> {
  return this.hint;
}

// The target that G would choose among NEAR records, from the player's place and view.
public static func TestJobsTarget(near: String, feet: Vector4, view: Vector4, own: Vector4) -> String {
  let target = VantorelNearTarget.Choose(VantorelJobsNear.Read(near), feet, view, own);
  return IsDefined(target) ? target.publicId : "";
}

// The radius of each zone the jobs know, in their order.
@addMethod(VantorelJobsSystem)
public func TestJobsZoneRadii() -> String {
  let radii = "";
  let i = 0;
  while i < this.spots.ZoneCount() {
    radii += (i > 0 ? "," : "") + FloatToStringPrec(this.spots.ZoneRadius(i), 1);
    i += 1;
  }
  return radii;
}

// Where the pin the map's route follows stands: "x|y|z", or "" without a route.
public static func TestJobsRouted() -> String {
  let tracked = GameInstance.GetMappinSystem(GetGameInstance()).GetTrackedMappin();
  if !IsDefined(tracked) {
    return "";
  }
  let at = tracked.GetWorldPosition();
  return FloatToStringPrec(at.X, 1) + "|" + FloatToStringPrec(at.Y, 1) + "|" + FloatToStringPrec(at.Z, 1);
}
