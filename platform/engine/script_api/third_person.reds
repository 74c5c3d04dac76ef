// What a third-person view of the player uses: the camera components and which one is active,
// the first-person camera's place behind the eye and its field of view, the player's body as
// seen from outside, the vehicle and crosshair states of the player's state machine, the
// crosshairs and the melee aim, and the appearance an item shows.

public native class CameraComponent extends IComponent {
  // Becomes the active camera, blending over that many seconds.
  public final native func Activate(blendTime: Float);
}

// X right, Y forward, Z up, in the frame of the player's look.
@addMethod(FPPCameraComponent)
public final native func GetLocalPosition() -> Vector4;

@addMethod(FPPCameraComponent)
public final native func SetLocalPosition(position: Vector4);

// Where the camera rests in the player's head.
@addMethod(FPPCameraComponent)
public final native func GetInitialPosition() -> Vector4;

// Degrees; narrower while a scope zooms.
@addMethod(FPPCameraComponent)
public final native func GetFOV() -> Float;

// Null when the entity has no component of that name.
@addMethod(Entity)
public final native func FindComponentByName(componentName: CName) -> ref<IComponent>;

// Queued on the player: his body drawn as seen from outside, or his first-person body again.
public native class ActivateTPPRepresentationEvent extends Event {
  native let playerController: wref<GameObject>;
}

public native class DeactivateTPPRepresentationEvent extends Event {
  native let playerController: wref<GameObject>;
}

// The player's state machine's "Vehicle" value.
enum gamePSMVehicle {
  Default = 0,
  Driving = 1,
  Combat = 2,
  Passenger = 3,
  Transition = 4,
  Turret = 5,
  Scene = 6,
}

enum gamePSMCrosshairStates {
  Default = 0,
  HipFire = 1,
  Aim = 2,
  Reload = 3,
  Sprint = 4,
  Safe = 5,
  Scanning = 6,
  GrenadeCharging = 7,
  QuickHack = 8,
}

// The crosshairs' base: the game hands it each change of the player's crosshair state, and it
// shows the crosshair of that state.
public class gameuiCrosshairBaseGameController extends inkGameController {
  protected let m_crosshairState: gamePSMCrosshairStates;
  private let m_shownState: gamePSMCrosshairStates;

  public func OnPSMCrosshairStateChanged(state: gamePSMCrosshairStates) {
    this.m_crosshairState = state;
    this.UpdateCrosshairState();
  }

  protected func UpdateCrosshairState() {
    this.m_shownState = this.m_crosshairState;
  }

  public func GetShownCrosshairState() -> gamePSMCrosshairStates {
    return this.m_shownState;
  }
}

// The item's record's appearance until it was changed on that object.
@addMethod(TransactionSystem)
public final native func GetItemAppearance(obj: ref<GameObject>, itemID: ItemID) -> CName;

@addMethod(TransactionSystem)
public final native func ChangeItemAppearanceByName(obj: ref<GameObject>, itemID: ItemID, appearanceName: CName);
