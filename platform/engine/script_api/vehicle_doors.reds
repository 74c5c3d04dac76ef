// A car's doors as the player uses them: the enter choice that the player picks at a door.

public native struct InteractionLayerData {
  native let tag: CName;
}

public native struct InteractionChoiceMetaData {
  native let tweakDBName: String;
}

public native struct InteractionChoice {
  native let choiceMetaData: InteractionChoiceMetaData;
}

// "layerData.tag" names the door's layer, which is the seat behind it; the choice's record is
// "Enter" for the way in.
public native class InteractionChoiceEvent extends Event {
  native let hotspot: wref<GameObject>;
  native let activator: wref<GameObject>;
  native let layerData: InteractionLayerData;
  native let choice: InteractionChoice;
}

// The mountable component of every car: picking a door's enter choice seats the player there,
// with the way in.
public native class gamevehicleVehicleMountableComponent extends IComponent {
  protected cb func OnInteractionChoice(choiceEvent: ref<InteractionChoiceEvent>) -> Bool {
    return this.SeatAt(choiceEvent.hotspot as VehicleObject, choiceEvent.activator, choiceEvent.layerData.tag);
  }
  // A locked door forced open seats the player behind it too (vehicle_component_ps.reds).
  protected cb func OnActionDemolition(evt: ref<ActionDemolition>) -> Bool {
    return this.SeatAt(evt.hotspot as VehicleObject, evt.activator, evt.slotName);
  }
  protected cb func OnActionEngineering(evt: ref<ActionEngineering>) -> Bool {
    return this.SeatAt(evt.hotspot as VehicleObject, evt.activator, evt.slotName);
  }
  private func SeatAt(vehicle: ref<VehicleObject>, player: ref<GameObject>, slot: CName) -> Bool {
    if !IsDefined(vehicle) || !IsDefined(player) {
      return false;
    }
    let data = new MountEventData();
    data.slotName = slot;
    data.mountParentEntityId = vehicle.GetEntityID();
    data.isInstant = false;
    let request = new MountingRequest();
    request.childId = player.GetEntityID();
    request.mountData = data;
    GameInstance.GetMountingFacility(GetGameInstance()).Mount(request);
    return true;
  }
}
