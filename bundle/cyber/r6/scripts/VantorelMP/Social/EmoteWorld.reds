module Vantorel.Social

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Network.Managers.VantorelRemoteSync

// What a pose does in the world: the device spawned where the body stands, the body in the
// device's workspot, and the remote copy held still while it poses.
public abstract class VantorelEmoteWorld {
  // The entity of the id while it is in the world and attached; none otherwise.
  public static func Present(game: GameInstance, id: EntityID) -> ref<GameObject> {
    if !EntityID.IsDefined(id) {
      return null;
    }
    let entity = GameInstance.FindEntityByID(game, id) as GameObject;
    if !IsDefined(entity) || !entity.IsAttached() {
      return null;
    }
    return entity;
  }

  // The copy of a remote player, attached or not; none when it is not spawned.
  public static func Copy(game: GameInstance, netId: String) -> ref<GameObject> {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) {
      return null;
    }
    let id = net.ResolveRemoteEntity(netId);
    if !EntityID.IsDefined(id) {
      return null;
    }
    return GameInstance.FindEntityByID(game, id) as GameObject;
  }

  // The remote player sits in a vehicle (the remote sync seats it).
  public static func IsSeated(game: GameInstance, netId: String) -> Bool {
    let sync = VantorelRemoteSync.Get(game);
    return IsDefined(sync) && sync.IsSeated(netId);
  }

  // The plug-in stops driving the copy from its snapshots while it is held.
  public static func Hold(netId: String, on: Bool) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.SetPuppetMounted(netId, on);
    }
  }

  // Without the copy's own AI a pose starts on a respawned copy, unless the option says no.
  public static func FreshCopies() -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) && net.ConfigNumber("copydrive_ai", 1.0) < 0.5 && net.ConfigNumber("emote_fresh", 1.0) > 0.5;
  }

  // The pose's device at the place, not persisted, always spawned; its id (undefined when the
  // game could not spawn it).
  public static func SpawnDevice(game: GameInstance, def: ref<VantorelEmoteDef>, position: Vector4, orientation: Quaternion) -> EntityID {
    let spec = new DynamicEntitySpec();
    spec.templatePath = def.path;
    spec.position = position;
    spec.orientation = orientation;
    spec.alwaysSpawned = true;
    spec.persistState = false;
    spec.persistSpawn = false;
    ArrayPush(spec.tags, n"VantorelEmote");
    return GameInstance.GetDynamicEntitySystem(game).CreateEntity(spec);
  }

  public static func DeleteDevice(game: GameInstance, id: EntityID) {
    if EntityID.IsDefined(id) {
      GameInstance.GetDynamicEntitySystem(game).DeleteEntity(id);
    }
  }

  // The body plays the device's workspot at the workspot's own place, blending in over 0.3 s.
  public static func Enter(game: GameInstance, device: ref<GameObject>, body: ref<GameObject>) {
    GameInstance.GetWorkspotSystem(game).PlayInDeviceSimple(device, body, false, n"workspot_base", n"", n"", 0.3, WorkspotSlidingBehaviour.PlayAtResourcePosition);
  }

  public static func InWorkspot(game: GameInstance, body: ref<GameObject>) -> Bool {
    return GameInstance.GetWorkspotSystem(game).IsActorInWorkspot(body);
  }

  public static func Leave(game: GameInstance, body: ref<GameObject>) {
    GameInstance.GetWorkspotSystem(game).StopInDevice(body);
  }
}
