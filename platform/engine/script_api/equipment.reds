// The player's weapon requests: the equipment system (a scriptable system of the game) draws,
// holsters and swaps what the right hand holds when a request is queued to it.

enum EquipmentManipulationAction {
  Undefined = 0,
  RequestWeaponSlot1 = 1,
  RequestWeaponSlot2 = 2,
  RequestWeaponSlot3 = 3,
  RequestFists = 4,
  RequestLastUsedOrFirstAvailableWeapon = 5,
  UnequipWeapon = 6,
}

public native class ScriptableSystemRequest extends IScriptable {}

public native class EquipmentSystemWeaponManipulationRequest extends ScriptableSystemRequest {
  native let owner: wref<GameObject>;
  native let requestType: EquipmentManipulationAction;
}

// Hands the request to the system; the equipment system takes the weapon requests of the player.
@addMethod(ScriptableSystem)
public final native func QueueRequest(request: ref<ScriptableSystemRequest>);

@addMethod(GameObject)
public final native func GetGame() -> GameInstance;

// The equipment system of the owner's game.
@addMethod(EquipmentSystem)
public static func GetInstance(owner: ref<GameObject>) -> ref<EquipmentSystem> {
  return GameInstance.GetScriptableSystemsContainer(owner.GetGame()).Get(n"EquipmentSystem") as EquipmentSystem;
}
