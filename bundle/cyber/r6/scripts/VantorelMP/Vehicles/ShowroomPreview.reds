module Vantorel.Vehicles

// The car on the showroom's podium, spawned on this client only: its model, colour and heading,
// and its distance from the camera along the line from the camera point to the car point.
public class VantorelShowroomPreview {
  public let id: EntityID;
  public let record: String;
  public let color: String;
  // Degrees, 0 to 360.
  public let heading: Float;
  // The player turns it: the slow turning stops.
  public let held: Bool;
  // Metres from the camera, 4 to 10.
  public let distance: Float;
  private let camera: Vector4;
  private let carPoint: Vector4;

  public static func Tag() -> CName {
    return n"VantorelPreviewCar";
  }

  public static func Create(camera: Vector4, car: Vector4) -> ref<VantorelShowroomPreview> {
    let preview = new VantorelShowroomPreview();
    preview.camera = camera;
    preview.carPoint = car;
    preview.distance = ClampF(Vector4.Distance2D(camera, car), 4.0, 10.0);
    return preview;
  }

  // Looking from one point at the other.
  public static func Facing(from: Vector4, to: Vector4) -> EulerAngles {
    return Vector4.ToRotation(new Vector4(to.X - from.X, to.Y - from.Y, 0.0, 0.0));
  }

  // On the level line from the camera towards the car point, at the preview's distance and the car
  // point's height; the car point itself when the two points nearly meet.
  public func Position() -> Vector4 {
    let across = new Vector4(this.carPoint.X - this.camera.X, this.carPoint.Y - this.camera.Y, 0.0, 0.0);
    let length = Vector4.Length2D(across);
    if length < 0.5 {
      return this.carPoint;
    }
    return new Vector4(this.camera.X + across.X / length * this.distance, this.camera.Y + across.Y / length * this.distance, this.carPoint.Z, 1.0);
  }

  public func Turn(degrees: Float) {
    this.heading += degrees;
    while this.heading >= 360.0 {
      this.heading -= 360.0;
    }
    while this.heading < 0.0 {
      this.heading += 360.0;
    }
  }

  // The old car deleted and the new model's spawned, when the database knows it; its colour
  // forgotten.
  public func Replace(game: GameInstance, record: String) {
    this.Remove(game);
    this.record = record;
    this.color = "";
    let id = TDBID.Create(record);
    if !VantorelCarRecord.IsKnown(id) {
      return;
    }
    let blueprint = new DynamicEntitySpec();
    blueprint.recordID = id;
    blueprint.position = this.Position();
    blueprint.orientation = EulerAngles.ToQuat(this.Angles());
    blueprint.alwaysSpawned = true;
    blueprint.persistState = false;
    blueprint.persistSpawn = false;
    let tags: array<CName>;
    ArrayPush(tags, VantorelShowroomPreview.Tag());
    blueprint.tags = tags;
    this.id = GameInstance.GetDynamicEntitySystem(game).CreateEntity(blueprint);
  }

  public func Remove(game: GameInstance) {
    if EntityID.IsDefined(this.id) {
      GameInstance.GetDynamicEntitySystem(game).DeleteEntity(this.id);
    }
    let none: EntityID;
    this.id = none;
    this.record = "";
    this.color = "";
  }

  // The car once it stands in the world; null before.
  public func Car(game: GameInstance) -> ref<VehicleObject> {
    if !EntityID.IsDefined(this.id) {
      return null;
    }
    return GameInstance.GetDynamicEntitySystem(game).GetEntity(this.id) as VehicleObject;
  }

  public func Place(game: GameInstance) {
    let car = this.Car(game);
    if IsDefined(car) {
      GameInstance.GetTeleportationFacility(game).Teleport(car, this.Position(), this.Angles());
    }
  }

  private func Angles() -> EulerAngles {
    let angles: EulerAngles;
    angles.Yaw = this.heading;
    return angles;
  }
}
