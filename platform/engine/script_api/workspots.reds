// Workspots as the scripts end them: whether an object plays one, the signal to leave it fast,
// and stopping it in its device.

public native class WorkspotGameSystem extends IGameSystem {
  public final native func IsActorInWorkspot(actor: ref<GameObject>) -> Bool;
  public final native func SendFastExitSignal(actor: ref<GameObject>);
  public final native func StopInDevice(actor: ref<GameObject>);
  // Runs the seat's workspot on a character seated in that seat; false otherwise.
  public final native func MountToVehicle(parent: ref<GameObject>, child: ref<GameObject>, slideTime: Float, animDelay: Float, workspotSlotComponentName: CName, seatName: CName, entrySlotName: CName) -> Bool;
  // False when no seat workspot runs on the character.
  public final native func UnmountFromVehicle(parent: ref<GameObject>, child: ref<GameObject>, instant: Bool) -> Bool;
}
