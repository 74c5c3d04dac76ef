module Vantorel.Network.Managers

import Vantorel.World.VantorelTeleport
import Vantorel.Rp.VantorelRpScreen

// The bench's commands for the player on foot: places, the hour, the hand, the gait and the
// moves the frame step carries.
@addMethod(VantorelTestBench)
private func RunPlayer(player: ref<PlayerPuppet>, command: String, fields: array<String>, value: Float) {
  let game = this.GetGameInstance();
  switch command {
    case "tp":
      VantorelTeleport.Go(game, new Vector4(value, VantorelTestBench.Number(fields, 3, 0.0), VantorelTestBench.Number(fields, 4, 0.0), 1.0), VantorelBenchYaw(VantorelRpScreen.Yaw(player)));
      break;
    case "face":
      this.Face(VantorelTestBench.Field(fields, 2), VantorelTestBench.Number(fields, 3, 6.0));
      break;
    case "time":
      this.SetHour(value);
      break;
    case "weapon":
      this.Weapon(player, RoundF(value));
      break;
    case "walk":
      this.walk = VantorelBenchWalk.Create(value, VantorelTestBench.Number(fields, 3, 0.0), VantorelTestBench.Number(fields, 4, 2.0));
      break;
    case "gait":
      this.Gait(value < 0.5);
      break;
    case "run":
      this.run = VantorelBenchRun.Create(VantorelTestBench.Number(fields, 2, 10.0), VantorelTestBench.Number(fields, 3, 0.0));
      break;
    case "turn":
      VantorelTeleport.Go(game, player.GetWorldPosition(), VantorelBenchYaw(VantorelRpScreen.Yaw(player) + value));
      break;
    case "act":
      this.Act(VantorelTestBench.Field(fields, 2));
      break;
    case "trv":
      this.Traverse(player, fields, RoundF(value));
      break;
  }
}

public func VantorelBenchYaw(yaw: Float) -> EulerAngles {
  let angles: EulerAngles;
  angles.Yaw = yaw;
  return angles;
}

// That far from the copy along +X, a little higher, facing it.
@addMethod(VantorelTestBench)
private func Face(netId: String, metres: Float) {
  let net = GameInstance.GetNetworkGameSystem();
  let copy = IsDefined(net) && StrLen(netId) > 0 ? VantorelLoadedCopy(net, netId) : null;
  if !IsDefined(copy) {
    this.Log("no entity for " + netId);
    return;
  }
  let at = copy.GetWorldPosition();
  VantorelTeleport.Go(this.GetGameInstance(), new Vector4(at.X + metres, at.Y, at.Z + 0.2, 1.0), VantorelBenchYaw(90.0));
  this.Log("facing " + netId + " from " + FloatToStringPrec(metres, 2) + " m");
}

// The hour of the game's current day.
@addMethod(VantorelTestBench)
private func SetHour(hour: Float) {
  let time = GameInstance.GetTimeSystem(this.GetGameInstance());
  let midnight = Cast<Float>(FloorF(time.GetGameTimeStamp() / 86400.0)) * 86400.0;
  time.SetGameTimeBySeconds(RoundF(midnight + hour * 3600.0));
}

// 0 holsters, 1 to 3 draw that slot's weapon, 9 the fists, anything else the last used or first
// weapon; nothing when the hand already is that way.
@addMethod(VantorelTestBench)
private func Weapon(player: ref<PlayerPuppet>, slot: Int32) {
  let game = this.GetGameInstance();
  let held = VantorelBenchHeld(game, player);
  if slot == 0 && Equals(held, "") || slot == 9 && Equals(held, "fists") || VantorelBenchAnyWeapon(slot) && Equals(held, "weapon") {
    this.Log("weapon " + IntToString(slot) + ": the hand is so already");
    return;
  }
  let request = new EquipmentSystemWeaponManipulationRequest();
  request.owner = player;
  request.requestType = VantorelBenchWeaponAction(slot);
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

// Whether the slot's own weapon is out is the equipment system's to know, so slots 1 to 3 are
// always asked for.
public func VantorelBenchAnyWeapon(slot: Int32) -> Bool {
  return slot != 0 && slot != 9 && (slot < 1 || slot > 3);
}

public func VantorelBenchWeaponAction(slot: Int32) -> EquipmentManipulationAction {
  if slot == 0 {
    return EquipmentManipulationAction.UnequipWeapon;
  }
  if slot == 1 {
    return EquipmentManipulationAction.RequestWeaponSlot1;
  }
  if slot == 2 {
    return EquipmentManipulationAction.RequestWeaponSlot2;
  }
  if slot == 3 {
    return EquipmentManipulationAction.RequestWeaponSlot3;
  }
  if slot == 9 {
    return EquipmentManipulationAction.RequestFists;
  }
  return EquipmentManipulationAction.RequestLastUsedOrFirstAvailableWeapon;
}

// What the player's right hand holds: "" nothing, "fists" or "weapon".
public func VantorelBenchHeld(game: GameInstance, player: ref<PlayerPuppet>) -> String {
  let item = GameInstance.GetTransactionSystem(game).GetItemInSlot(player, t"AttachmentSlots.WeaponRight");
  if !IsDefined(item) {
    return "";
  }
  let kind = TweakDBInterface.GetItemTypeName(ItemID.GetTDBID(item.GetItemID()));
  return Equals(kind, n"Wea_Fists") ? "fists" : "weapon";
}

@addMethod(VantorelTestBench)
private func Gait(slow: Bool) {
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(net) {
    return;
  }
  net.SetSlowWalk(slow);
  net.SendCharacterPacket("WALK|" + (slow ? "normal" : "fast"));
}

@addMethod(VantorelTestBench)
private func Act(kind: String) {
  let acts = VantorelRemoteActs.Get(this.GetGameInstance());
  if !IsDefined(acts) || StrLen(kind) == 0 {
    this.Log("act: no action");
    return;
  }
  acts.Announce(kind);
}
