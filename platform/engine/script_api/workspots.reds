// Workspots as the scripts play and end them: an object put into a device's workspot, whether
// an object plays one, the signal to leave it fast, and stopping it in its device.

// Where a device's workspot plays: where the object stands, or at the workspot resource's place.
enum WorkspotSlidingBehaviour {
  DontPlayAtResourcePosition = 0,
  PlayAtResourcePosition = 1,
}

public native class WorkspotGameSystem extends IGameSystem {
  // The actor enters the device's workspot component of that name, blending in over blendTime.
  public final native func PlayInDeviceSimple(device: ref<GameObject>, actor: ref<GameObject>, lockedCamera: Bool, componentName: CName, deviceData: CName, idleOnlyMode: CName, blendTime: Float, entryType: WorkspotSlidingBehaviour);
  public final native func IsActorInWorkspot(actor: ref<GameObject>) -> Bool;
  public final native func SendFastExitSignal(actor: ref<GameObject>);
  public final native func StopInDevice(actor: ref<GameObject>);
  // Runs the seat's workspot on a character seated in that seat; false otherwise.
  public final native func MountToVehicle(parent: ref<GameObject>, child: ref<GameObject>, slideTime: Float, animDelay: Float, workspotSlotComponentName: CName, seatName: CName, entrySlotName: CName) -> Bool;
  // False when no seat workspot runs on the character.
  public final native func UnmountFromVehicle(parent: ref<GameObject>, child: ref<GameObject>, instant: Bool) -> Bool;
}
