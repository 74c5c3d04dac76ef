module Vantorel.Rp

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Network.Managers.VantorelPlayerStates
import Vantorel.Social.*

// What the HUD page's state reads from the game.
public abstract class VantorelHudGame {
  // The HUD shows while a character plays in the world, off every menu, scanner, scene, photo
  // mode and braindance.
  public static func ComputeOn(game: GameInstance) -> Bool {
    let characters = VantorelCharacterSystem.Get(game);
    if !IsDefined(characters) || !characters.IsPlaying() || characters.IsOnStage() {
      return false;
    }
    let player = GetPlayer(game);
    if !IsDefined(player) || player.IsDead() || VantorelHudGame.InMenu(game) {
      return false;
    }
    let states = VantorelPlayerStates(game);
    if IsDefined(states) {
      let scanning = states.GetInt(n"Vision") == 1;
      let scene = states.GetInt(n"SceneTier") >= Cast<Int32>(EnumInt(GameplayTier.Tier3_LimitedGameplay));
      if scanning || scene || states.GetInt(n"Zoom") > 0 {
        return false;
      }
    }
    let boards = GameInstance.GetBlackboardSystem(game);
    let defs = GetAllBlackboardDefs();
    return !boards.Get(defs.PhotoMode).GetBool(defs.PhotoMode.IsActive) && !boards.Get(defs.Braindance).GetBool(defs.Braindance.IsActiveBraindance);
  }

  public static func InMenu(game: GameInstance) -> Bool {
    let board = GameInstance.GetBlackboardSystem(game).Get(GetAllBlackboardDefs().UI_System);
    return IsDefined(board) && board.GetBool(GetAllBlackboardDefs().UI_System.IsInMenu);
  }

  public static func Aiming(game: GameInstance) -> Bool {
    let states = VantorelPlayerStates(game);
    return IsDefined(states) && states.GetInt(n"UpperBody") == Cast<Int32>(EnumInt(gamePSMUpperBodyStates.Aim));
  }

  public static func ThirdPerson(game: GameInstance) -> Bool {
    let camera = VantorelThirdPersonSystem.Get(game);
    return IsDefined(camera) && camera.IsEnabled();
  }

  public static func InVehicle(game: GameInstance) -> Bool {
    let player = GetPlayer(game);
    return IsDefined(player) && IsDefined(GetMountedVehicle(player));
  }

  // 0 silent, 1 talking, 2 talking over the radio.
  public static func Talk() -> Int32 {
    if !VantorelVoice_IsTalking() {
      return 0;
    }
    return VantorelVoice_IsRadio() ? 2 : 1;
  }

  // Other speakers heard now: "id:radio" entries whose id is not the own echo's "0".
  public static func Near() -> Int32 {
    let count = 0;
    for entry in StrSplit(VantorelVoice_Speakers(), ",") {
      let colon = StrFindFirst(entry, ":");
      let id = colon >= 0 ? StrLeft(entry, colon) : entry;
      if StrLen(id) > 0 && !Equals(id, "0") {
        count += 1;
      }
    }
    return count;
  }

  // Health 0 to 100; 0 without a player.
  public static func Health(game: GameInstance) -> Int32 {
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return 0;
    }
    let value = GameInstance.GetStatPoolsSystem(game).GetStatPoolValue(ToStatsObjectID(player.GetEntityID()), gamedataStatPoolType.Health, true);
    return Max(0, Min(100, RoundF(value)));
  }

  // The district's localised name; empty while the game knows none.
  public static func District(game: GameInstance) -> String {
    let board = GameInstance.GetBlackboardSystem(game).Get(GetAllBlackboardDefs().UI_Map);
    if !IsDefined(board) {
      return "";
    }
    let raw = board.GetString(GetAllBlackboardDefs().UI_Map.currentLocation);
    if StrLen(raw) == 0 || StrBeginsWith(raw, "LocKey#") {
      return "";
    }
    let text = GetLocalizedText(raw);
    return StrLen(text) > 0 ? text : raw;
  }
}
