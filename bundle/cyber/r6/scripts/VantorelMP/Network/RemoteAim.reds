module Vantorel.Network.Managers

// The heads (and a little of the chests) of remote copies follow their owners' camera aim, one
// look-at per copy toward a point 10 m along the aim.

public class VantorelAimLook {
  public let id: EntityID;
  public let provider: ref<EntityPositionProvider>;
  public let look: ref<LookAtAddEvent>;
  public let pitch: Float;
  public let yaw: Float;
  // The limit the head rests at: -1 right, 1 left, 0 within.
  public let side: Int32;
  public let aiming: Bool;
  public let age: Float;
  public let renewed: Bool;
}

public class VantorelRemoteAim extends ScriptableSystem {
  private let looks: array<ref<VantorelAimLook>>;
  private let sinceAge: Float;
  private let sinceDouble: Float;

  public static func Get(game: GameInstance) -> ref<VantorelRemoteAim> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteAim") as VantorelRemoteAim;
  }

  // The owner's aim in degrees, game convention (yaw to the left positive).
  public func Apply(puppet: ref<ScriptedPuppet>, pitch: Float, yaw: Float) {
    if !IsDefined(puppet) {
      return;
    }
    let look = this.LookOf(puppet);
    look.pitch = pitch;
    look.yaw = yaw;
    let acts = VantorelRemoteActs.Get(this.GetGameInstance());
    this.Aim(puppet, look, IsDefined(acts) && acts.IsAiming(puppet));
  }

  public func OnFrame(dt: Float) {
    if this.Knob("copy_look", 1.0) < 0.5 {
      return;
    }
    this.sinceDouble += dt;
    if this.sinceDouble >= 0.05 {
      this.sinceDouble = 0.0;
      this.AimDouble();
    }
    this.sinceAge += dt;
    if this.sinceAge < 0.125 {
      return;
    }
    let passed = this.sinceAge;
    this.sinceAge = 0.0;
    let game = this.GetGameInstance();
    for look in this.looks {
      let puppet = GameInstance.FindEntityByID(game, look.id) as ScriptedPuppet;
      if IsDefined(puppet) {
        this.Age(puppet, look, passed);
      }
    }
  }

  // The double looks where the local camera does.
  private func AimDouble() {
    let shown = VantorelShownDouble(this.GetGameInstance());
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(shown) || !IsDefined(net) {
      return;
    }
    let aim = net.LocalAim();
    this.Apply(shown, aim.X, aim.Y);
  }

  // An older look-at is started anew once; a free head follows the body's turning.
  private func Age(puppet: ref<ScriptedPuppet>, look: ref<VantorelAimLook>, passed: Float) {
    look.age += passed;
    if look.age >= 2.0 && !look.renewed {
      this.StartLook(puppet, look, look.aiming);
      look.renewed = true;
    }
    if !look.aiming {
      this.Aim(puppet, look, false);
    }
  }

  private func Aim(puppet: ref<ScriptedPuppet>, look: ref<VantorelAimLook>, aiming: Bool) {
    let pitch = look.pitch;
    let yaw = look.yaw;
    if !aiming {
      let body = Quaternion.ToEulerAngles(puppet.GetWorldOrientation()).Yaw;
      yaw = body + this.HeadTurn(look, VantorelWrapDegrees(look.yaw - body));
      let pitchLimit = this.Knob("copy_look_pitch", 40.0);
      pitch = ClampF(pitch, -pitchLimit, pitchLimit);
    }
    look.provider.SetWorldOffset(VantorelAimForward(pitch, yaw, 10.0));
    if !IsDefined(look.look) || look.aiming != aiming {
      this.StartLook(puppet, look, aiming);
    }
  }

  // The head's turn within the limit; past 150 degrees a head at a limit keeps its side
  // instead of flipping to the other.
  private func HeadTurn(look: ref<VantorelAimLook>, relative: Float) -> Float {
    let limit = this.Knob("copy_look_yaw", 70.0);
    if AbsF(relative) > 150.0 && look.side != 0 {
      return Cast<Float>(look.side) * limit;
    }
    let turn = ClampF(relative, -limit, limit);
    look.side = turn >= limit ? 1 : (turn <= -limit ? -1 : 0);
    return turn;
  }

  // The new look-at is queued before the old one is removed, so the head never snaps back.
  private func StartLook(puppet: ref<ScriptedPuppet>, look: ref<VantorelAimLook>, aiming: Bool) {
    let event = new LookAtAddEvent();
    event.targetPositionProvider = look.provider;
    event.style = this.Knob("copy_look_fast", 1.0) > 0.5 ? animLookAtStyle.Fast : animLookAtStyle.Normal;
    event.bodyPart = n"Eyes";
    if !aiming {
      event.softLimitDegrees = 360.0;
      event.hardLimitDegrees = 270.0;
      event.backLimitDegrees = 210.0;
      event.hardLimitDistance = 0.0;
      ArrayPush(event.additionalParts, VantorelLookPart(n"Head", 0.1, 1.0));
      ArrayPush(event.additionalParts, VantorelLookPart(n"Chest", this.Knob("copy_look_chest", 0.2), 0.0));
    }
    puppet.QueueEvent(event);
    if IsDefined(look.look) {
      let remove = new LookAtRemoveEvent();
      remove.lookAtRef = look.look;
      puppet.QueueEvent(remove);
    }
    look.look = event;
    look.aiming = aiming;
    look.age = 0.0;
  }

  private func LookOf(puppet: ref<ScriptedPuppet>) -> ref<VantorelAimLook> {
    let id = puppet.GetEntityID();
    for look in this.looks {
      if Equals(look.id, id) {
        return look;
      }
    }
    if ArraySize(this.looks) >= 48 {
      this.Prune();
    }
    let look = new VantorelAimLook();
    look.id = id;
    look.provider = IPositionProvider.CreateEntityPositionProvider(puppet, new Vector4(0.0, 0.0, 1.6, 0.0));
    ArrayPush(this.looks, look);
    return look;
  }

  // Keeps the looks of copies that still exist.
  private func Prune() {
    let kept: array<ref<VantorelAimLook>>;
    let game = this.GetGameInstance();
    for look in this.looks {
      if IsDefined(GameInstance.FindEntityByID(game, look.id)) {
        ArrayPush(kept, look);
      }
    }
    this.looks = kept;
  }

  private func Knob(key: String, fallback: Float) -> Float {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) ? net.ConfigNumber(key, fallback) : fallback;
  }
}

public func VantorelLookPart(name: CName, weight: Float, suppress: Float) -> LookAtPartRequest {
  let part: LookAtPartRequest;
  part.partName = name;
  part.weight = weight;
  part.suppress = suppress;
  return part;
}

// -180..180.
public func VantorelWrapDegrees(angle: Float) -> Float {
  let wrapped = angle;
  while wrapped > 180.0 {
    wrapped -= 360.0;
  }
  while wrapped < -180.0 {
    wrapped += 360.0;
  }
  return wrapped;
}

// The direction of the angles (yaw 0 along +Y, to the left positive), that long.
public func VantorelAimForward(pitch: Float, yaw: Float, length: Float) -> Vector4 {
  let flat = CosF(Deg2Rad(pitch)) * length;
  return new Vector4(-SinF(Deg2Rad(yaw)) * flat, CosF(Deg2Rad(yaw)) * flat, SinF(Deg2Rad(pitch)) * length, 0.0);
}
