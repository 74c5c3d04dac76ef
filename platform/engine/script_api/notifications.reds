// The HUD's notifications as the scripts raise them: an on-screen message goes as a variant to
// the field "OnscreenMessage" of the notifications blackboard (BlackboardSystem.Get with
// GetAllBlackboardDefs().UI_Notifications, IBlackboard.SetVariant).

public native struct SimpleScreenMessage {
  native let isShown: Bool;
  native let duration: Float;
  native let message: String;
}

// One value of any type, as blackboards hold it.
public native struct Variant {}

// The game's own takes a value of any type; the scripts here hand it on-screen messages only.
public static native func ToVariant(value: SimpleScreenMessage) -> Variant;
