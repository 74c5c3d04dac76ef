// The AI of the game's puppets as the scripts command it: an AI controller on each puppet takes
// commands (move to a point, teleport), cancels them and reports their state.

public native class AICommand extends IScriptable {}

enum AICommandState {
  NotExecuting = 0,
  Enqueued = 1,
  Executing = 2,
  Cancelled = 3,
  Success = 4,
  Failure = 5,
}

enum moveMovementType {
  Walk = 0,
  Run = 1,
  Sprint = 2,
}

public native class AIMoveToCommand extends AICommand {
  native let target: Vector4;
  native let movementType: moveMovementType;
  native let ignoreNavigation: Bool;
  native let useStart: Bool;
  native let useStop: Bool;
  native let desiredDistanceFromTarget: Float;
  native let finishWhenDestinationReached: Bool;
  native let rotateEntityTowardsFacingTarget: Bool;
}

public native class AITeleportCommand extends AICommand {
  native let position: Vector4;
  native let rotation: Float;
  native let doNavTest: Bool;
}

public native class AIHumanComponent extends IComponent {
  public final native func SendCommand(command: ref<AICommand>) -> Bool;
  public final native func CancelCommand(command: ref<AICommand>) -> Bool;
  public final native func GetCommandState(command: ref<AICommand>) -> AICommandState;
  public final native func ForceTickNextFrame();
}
