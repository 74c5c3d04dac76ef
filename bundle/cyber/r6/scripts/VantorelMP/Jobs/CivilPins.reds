module Vantorel.Jobs

import Vantorel.World.VantorelMap

// The civil job's map pins: the target and the street cleaner's bags, each a quest pin 1 m
// above its spot, seen through walls.
public class VantorelCivilPins {
  private let target: NewMappinID;
  private let hasTarget: Bool;
  private let bags: array<NewMappinID>;

  public func SetTarget(game: GameInstance, position: Vector4) {
    this.DropTarget(game);
    this.target = VantorelCivilPins.Pin(game, position);
    this.hasTarget = true;
  }

  public func DropTarget(game: GameInstance) {
    if this.hasTarget {
      VantorelMap.Unpin(GameInstance.GetMappinSystem(game), this.target);
      this.hasTarget = false;
    }
  }

  // Replaces the bags' pins.
  public func SetBags(game: GameInstance, positions: array<Vector4>) {
    this.DropBags(game);
    for position in positions {
      ArrayPush(this.bags, VantorelCivilPins.Pin(game, position));
    }
  }

  public func DropBags(game: GameInstance) {
    let mappins = GameInstance.GetMappinSystem(game);
    for id in this.bags {
      VantorelMap.Unpin(mappins, id);
    }
    ArrayClear(this.bags);
  }

  private static func Pin(game: GameInstance, position: Vector4) -> NewMappinID {
    let data: MappinData;
    data.mappinType = t"Mappins.QuestStaticMappinDefinition";
    data.variant = gamedataMappinVariant.CPO_PingGoHereVariant;
    data.active = true;
    data.visibleThroughWalls = true;
    return VantorelMap.Pin(GameInstance.GetMappinSystem(game), data, new Vector4(position.X, position.Y, position.Z + 1.0, 1.0));
  }
}
