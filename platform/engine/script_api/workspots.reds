// Workspots as the scripts end them: whether an object plays one, the signal to leave it fast,
// and stopping it in its device.

public native class WorkspotGameSystem extends IGameSystem {
  public final native func IsActorInWorkspot(actor: ref<GameObject>) -> Bool;
  public final native func SendFastExitSignal(actor: ref<GameObject>);
  public final native func StopInDevice(actor: ref<GameObject>);
}
