// The game's delay system: callbacks after a delay in game time, optionally slowed with time
// dilation. A timer is a DelayCallback subclass whose Call() the system runs once.

public native struct DelayID {}

public native class DelayCallback extends IScriptable {
  public func Call() {}
}

public native class DelaySystem extends IGameSystem {
  public final native func DelayCallback(callback: ref<DelayCallback>, delay: Float, isAffectedByTimeDilation: Bool) -> DelayID;
  public final native func CancelCallback(id: DelayID);
}
