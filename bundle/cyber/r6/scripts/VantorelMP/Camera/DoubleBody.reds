module Vantorel.Camera

import Vantorel.Network.Managers.*

// What every local double of the player shares: its spawn beside nobody but the player, tagged
// as the player's own, and its isolation, so that nothing in the world meets it.
public abstract class VantorelDoubleBody {
  public static func Tag() -> CName {
    return n"VantorelSelf";
  }

  // A look double of the player's own look gender where the player stands.
  public static func SpawnLook(game: GameInstance, player: ref<PlayerPuppet>) -> EntityID {
    let blueprint = new DynamicEntitySpec();
    let customization = GameInstance.GetCharacterCustomizationSystem(game);
    VantorelTppDouble.Template(blueprint, IsDefined(customization) && !customization.IsMale());
    return VantorelDoubleBody.Spawn(game, player, blueprint);
  }

  public static func Spawn(game: GameInstance, player: ref<PlayerPuppet>, blueprint: ref<DynamicEntitySpec>) -> EntityID {
    blueprint.position = player.GetWorldPosition();
    blueprint.orientation = player.GetWorldOrientation();
    blueprint.alwaysSpawned = true;
    blueprint.persistState = false;
    blueprint.persistSpawn = false;
    let tags: array<CName>;
    ArrayPush(tags, VantorelDoubleBody.Tag());
    blueprint.tags = tags;
    return GameInstance.GetDynamicEntitySystem(game).CreateEntity(blueprint);
  }

  // Nothing collides with it, hits it, aims at it or names it.
  public static func Isolate(puppet: ref<ScriptedPuppet>) {
    puppet.EnableAICollider(false);
    puppet.EnableCollision(false);
    puppet.EnableHitShapes(false);
    puppet.EnableTargeting(false);
    puppet.EnableRepellers(false);
    puppet.EnableColliders(false);
    puppet.ShowNamePlate(false);
  }

  public static func Find(game: GameInstance, id: EntityID) -> ref<ScriptedPuppet> {
    if !VantorelIdSet(id) {
      return null;
    }
    return GameInstance.FindEntityByID(game, id) as ScriptedPuppet;
  }

  public static func Delete(game: GameInstance, id: EntityID) {
    if VantorelIdSet(id) {
      GameInstance.GetDynamicEntitySystem(game).DeleteEntity(id);
    }
  }

  public static func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[tpp] " + text);
    }
  }
}
