module Vantorel.Characters

// The player stands in the world: the character session opens its screen (or only restores the
// volume once a character plays).
@wrapMethod(PlayerPuppet)
protected cb func OnMakePlayerVisibleAfterSpawn(evt: ref<EndGracePeriodAfterSpawn>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelMP_IsActive() {
    let characters = VantorelCharacterSystem.Get(this.GetGame());
    if IsDefined(characters) {
      characters.OnPlayerSpawned();
    }
  }
  return result;
}
