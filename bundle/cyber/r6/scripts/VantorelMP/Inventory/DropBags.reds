module Vantorel.Inventory

// The bags dropped near the player, as the server lists them: each list replaces what is shown.
@addMethod(VantorelServerInventory)
private func ShowDrops(records: array<String>) {
  let listed: array<Int32>;
  let places: array<Vector4>;
  for record in records {
    let fields = VantorelInventoryText.Fields(record);
    if ArraySize(fields) >= 4 {
      ArrayPush(listed, VantorelInventoryText.Whole(fields[0], 0));
      ArrayPush(places, new Vector4(VantorelInventoryText.Kg(fields[1]), VantorelInventoryText.Kg(fields[2]), VantorelInventoryText.Kg(fields[3]), 1.0));
    }
  }
  let entities = GameInstance.GetDynamicEntitySystem(this.GetGameInstance());
  let i = ArraySize(this.dropIds) - 1;
  while i >= 0 {
    if !ArrayContains(listed, this.dropIds[i]) {
      entities.DeleteEntity(this.dropEntities[i]);
      ArrayErase(this.dropIds, i);
      ArrayErase(this.dropEntities, i);
    }
    i -= 1;
  }
  let j = 0;
  while j < ArraySize(listed) {
    if !ArrayContains(this.dropIds, listed[j]) {
      ArrayPush(this.dropIds, listed[j]);
      ArrayPush(this.dropEntities, this.SpawnBag(listed[j], places[j]));
    }
    j += 1;
  }
}

@addMethod(VantorelServerInventory)
private func SpawnBag(id: Int32, position: Vector4) -> EntityID {
  let heading: EulerAngles;
  heading.Yaw = Cast<Float>(id % 360);
  let bag = new DynamicEntitySpec();
  bag.templatePath = r"base\\items\\interactive\\accessories\\int_accessories_001__duffel_bag.ent";
  bag.position = position;
  bag.orientation = EulerAngles.ToQuat(heading);
  bag.alwaysSpawned = true;
  bag.persistState = false;
  bag.persistSpawn = false;
  let tags: array<CName>;
  ArrayPush(tags, n"VantorelDrop");
  bag.tags = tags;
  return GameInstance.GetDynamicEntitySystem(this.GetGameInstance()).CreateEntity(bag);
}

@addMethod(VantorelServerInventory)
private func ClearDrops() {
  GameInstance.GetDynamicEntitySystem(this.GetGameInstance()).DeleteTagged(n"VantorelDrop");
  ArrayClear(this.dropIds);
  ArrayClear(this.dropEntities);
}
