// A car's persistent state: its doors' locks and the choices each door's layer offers the player,
// and its quick hacks.

// A locked door forced open by the player: the door's layer (its seat) as "slotName".
public native class ActionDemolition extends Event {
  native let slotName: CName;
  native let hotspot: wref<GameObject>;
  native let activator: wref<GameObject>;
}

public native class ActionEngineering extends Event {
  native let slotName: CName;
  native let hotspot: wref<GameObject>;
  native let activator: wref<GameObject>;
}

public native class VehicleComponentPS extends IScriptable {
  public final native func GetVehicle() -> ref<VehicleObject>;
  public final native func AreDoorsLocked() -> Bool;
  // The door layer's choices on the car's interaction component.
  public final native func ClearDoorChoices(layer: CName);
  public final native func AddDoorChoice(layer: CName, choice: CName);
  public final native func OpenDoor(layer: CName);

  // The player looks at the door: the way in while it is unlocked, the force-open actions of a
  // skilled player while it is locked.
  protected func DetermineDoorActions(layer: CName, forceOpenSkill: Bool) {
    let actions: array<CName>;
    if !this.AreDoorsLocked() {
      ArrayPush(actions, n"Enter");
    } else {
      if forceOpenSkill {
        ArrayPush(actions, n"ActionDemolition");
        ArrayPush(actions, n"ActionEngineering");
      }
    }
    this.PushActionsToInteractionComponent(layer, actions);
  }

  protected func PushActionsToInteractionComponent(layer: CName, actions: array<CName>) {
    this.ClearDoorChoices(layer);
    for action in actions {
      this.AddDoorChoice(layer, action);
    }
  }

  public func GetQuickHackActions() -> array<CName> {
    let actions: array<CName>;
    ArrayPush(actions, n"VehicleForceBrakes");
    ArrayPush(actions, n"VehicleExplode");
    return actions;
  }
}
