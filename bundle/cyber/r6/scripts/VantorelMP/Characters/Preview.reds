module Vantorel.Characters

import Vantorel.Network.Managers.*

// The preview figure of the shown character: which way it stands from the player, where, and
// what it is built from.

// A spawned (or about to be spawned) figure: its entity, whether the avatar-body module built it
// from parts in the slot "preview", and the look text the plug-in puts on it ("" for none).
public class VantorelPreviewFigure {
  public let id: EntityID;
  public let blueprint: ref<DynamicEntitySpec>;
  public let fromParts: Bool;
  public let look: String;
  // The shown character's worn list it was spawned for: a changed list asks for a new figure.
  public let worn: String;
  // The body text its parts came from, whose face morphs it gets.
  public let partsBody: String;
}

public abstract class VantorelPreview {
  public static func Tag() -> CName {
    return n"VantorelPreview";
  }

  public static func SlotOwner() -> String {
    return "preview";
  }

  // The heading of the player's open side: from the current heading, the first of 16 steps of
  // 22.5 degrees with a free line for the figure; with none, the current heading.
  public static func OpenSide(game: GameInstance, feet: Vector4, heading: Float) -> Float {
    let step = VantorelStage.FirstFreeStep(game, feet, heading);
    return step <= 0 ? heading : heading + 22.5 * Cast<Float>(step);
  }

  // 5 m ahead of the player along the heading, on the static ground found from 3 m above to 4 m
  // below the player's height there; without ground, at the player's height.
  public static func FigurePlace(game: GameInstance, feet: Vector4, heading: Float) -> Vector4 {
    let forward = VantorelStage.Forward(heading);
    let spot = new Vector4(feet.X + forward.X * 5.0, feet.Y + forward.Y * 5.0, feet.Z, 1.0);
    let queries = GameInstance.GetSpatialQueriesSystem(game);
    let trace = queries.SyncRaycastByCollisionGroup(VantorelStage.Lifted(spot, 3.0), VantorelStage.Lifted(spot, -4.0), n"Static");
    return trace.hit ? new Vector4(spot.X, spot.Y, trace.position.Z, 1.0) : spot;
  }

  // What the figure is built from for the plug-in's avatar mode. `body` is the shown character's
  // stored body ("" when none was stored).
  public static func Figure(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, body: String) -> ref<VantorelPreviewFigure> {
    let game = net.GetGameInstance();
    let customization = GameInstance.GetCharacterCustomizationSystem(game);
    let female = IsDefined(customization) && !customization.IsMale();
    let figure = new VantorelPreviewFigure();
    let mode = net.AvatarMode();
    if Equals(mode, "look") && StrBeginsWith(body, "L:1:") {
      figure.blueprint = new DynamicEntitySpec();
      VantorelAvatarLook.FillSpec(figure.blueprint, StrBeginsWith(body, "L:1:f"), false, false);
      figure.look = body;
      return figure;
    }
    let parts = VantorelAvatarParts.Get(game);
    if Equals(mode, "parts") && IsDefined(parts) {
      figure.partsBody = VantorelPreview.PartsSource(net, player, body);
      figure.blueprint = parts.AvatarSpec(net, VantorelPreview.SlotOwner(), female ? "f" : "m", figure.partsBody);
      figure.fromParts = IsDefined(figure.blueprint);
    }
    if !IsDefined(figure.blueprint) {
      figure.blueprint = new DynamicEntitySpec();
      figure.blueprint.recordID = female ? t"Character.CitizenRichFemaleCasual" : t"Character.CitizenRichMaleCasual";
    }
    return figure;
  }

  // The stored body, or the player's captured one when none (or only a look text) was stored.
  public static func PartsSource(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, body: String) -> String {
    if Equals(body, "") || StrBeginsWith(body, "L:1:") {
      return VantorelAvatarCapture.Capture(net, player);
    }
    return body;
  }

  // The avatar template can take the figure: the slots' resource is loaded and the parts of the
  // body it would be built from are known.
  public static func PartsReady(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, body: String) -> Bool {
    let bodies = VantorelAvatarParts.Get(net.GetGameInstance());
    if !IsDefined(bodies) {
      return false;
    }
    let parts = bodies.PartsFor(VantorelPreview.SlotOwner(), VantorelPreview.PartsSource(net, player, body));
    let morphs = bodies.ResolveMorphs(parts);
    return bodies.ResolveAppParts(net, parts) && morphs && bodies.SlotsLoaded();
  }

  // The meshes put on the plain body switched on and their appearances loaded again.
  public static func ReloadBody(entity: ref<Entity>) {
    let prefix = VantorelAvatarBody.Prefix();
    for component in entity.ListComponents() {
      let mesh = component as IVisualComponent;
      if IsDefined(mesh) && StrBeginsWith(NameToString(mesh.GetName()), prefix) {
        mesh.Toggle(true);
        mesh.LoadAppearance();
      }
    }
  }

  // Spawned, not persisted, facing back along the heading to the player.
  public static func Spawn(game: GameInstance, figure: ref<VantorelPreviewFigure>, place: Vector4, heading: Float) {
    let blueprint = figure.blueprint;
    blueprint.position = place;
    blueprint.orientation = EulerAngles.ToQuat(VantorelStage.Angles(heading + 180.0));
    blueprint.alwaysSpawned = true;
    blueprint.persistState = false;
    blueprint.persistSpawn = false;
    let tags: array<CName>;
    ArrayPush(tags, VantorelPreview.Tag());
    blueprint.tags = tags;
    figure.id = GameInstance.GetDynamicEntitySystem(game).CreateEntity(blueprint);
  }
}

// Drags gather degrees; the figure turns only once they add up to 3 degrees either way, so that a
// jittering mouse does not teleport it every frame.
public class VantorelPreviewTurn {
  private let pending: Float;

  // The degrees to turn the figure by now; 0 while they are still gathering.
  public func Add(degrees: Float) -> Float {
    this.pending += degrees;
    if AbsF(this.pending) < 3.0 {
      return 0.0;
    }
    let turn = this.pending;
    this.pending = 0.0;
    return turn;
  }

  public func Reset() {
    this.pending = 0.0;
  }
}
