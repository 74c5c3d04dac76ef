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
    let vehicle = choiceEvent.hotspot as VehicleObject;
    let player = choiceEvent.activator;
    if !IsDefined(vehicle) || !IsDefined(player) {
      return false;
    }
    let data = new MountEventData();
    data.slotName = choiceEvent.layerData.tag;
    data.mountParentEntityId = vehicle.GetEntityID();
    data.isInstant = false;
    let request = new MountingRequest();
    request.childId = player.GetEntityID();
    request.mountData = data;
    GameInstance.GetMountingFacility(GetGameInstance()).Mount(request);
    return true;
  }
}
