module Vantorel.Network.Managers

// The shot sounds of remote copies' weapons, from the weapon record's sound set. An automatic
// gun's sound is a loop: it starts with the first shot and stops 0.22 s after the last one.
public class VantorelCopyShotSound extends ScriptableSystem {
  private let loops: array<ref<VantorelShotLoop>>;
  private let shotsLogged: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelCopyShotSound> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyShotSound") as VantorelCopyShotSound;
  }

  public func Shot(puppet: ref<ScriptedPuppet>, weapon: ref<WeaponObject>) {
    if !IsDefined(puppet) || !IsDefined(weapon) {
      return;
    }
    let record = ItemID.GetTDBID(weapon.GetItemID());
    let audio = NameToString(TweakDBInterface.GetCName(TDBID.Append(record, ".audioName"), n""));
    let gun = VantorelShotGun(audio, TweakDBInterface.GetCNameArray(TDBID.Append(record, ".tags")));
    let event = VantorelShotEvent(gun);
    let net = GameInstance.GetNetworkGameSystem();
    if this.shotsLogged < 6 && IsDefined(net) {
      this.shotsLogged += 1;
      net.Log("[shot] sound set " + audio + ", event " + event);
    }
    if !VantorelShotLooped(gun) {
      GameObjectAudio.PlaySound(weapon, StringToName(event));
      return;
    }
    this.Loop(puppet.GetEntityID(), weapon, event);
  }

  // Ends the copy's loop unless a later shot scheduled its own stop.
  public func Stop(id: EntityID, serial: Int32) {
    let loop = this.Find(id);
    if !IsDefined(loop) || !loop.on || loop.serial != serial {
      return;
    }
    loop.on = false;
    let weapon = loop.weapon;
    if IsDefined(weapon) {
      GameObjectAudio.PlaySound(weapon, loop.stopEvent);
    }
  }

  private func Loop(id: EntityID, weapon: ref<WeaponObject>, event: String) {
    let loop = this.Find(id);
    if !IsDefined(loop) {
      loop = this.Add(id);
    }
    let known = loop.weapon;
    if !loop.on || known != weapon {
      GameObjectAudio.PlaySound(weapon, StringToName(event));
      loop.weapon = weapon;
      loop.stopEvent = StringToName(event + "_stop");
      loop.on = true;
    }
    loop.serial += 1;
    let stop = new VantorelShotLoopStop();
    stop.sounds = this;
    stop.id = id;
    stop.serial = loop.serial;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(stop, 0.22, false);
  }

  private func Find(id: EntityID) -> ref<VantorelShotLoop> {
    for loop in this.loops {
      if Equals(loop.id, id) {
        return loop;
      }
    }
    return null;
  }

  // At most 32 loops; the oldest goes first.
  private func Add(id: EntityID) -> ref<VantorelShotLoop> {
    if ArraySize(this.loops) >= 32 {
      ArrayErase(this.loops, 0);
    }
    let loop = new VantorelShotLoop();
    loop.id = id;
    ArrayPush(this.loops, loop);
    return loop;
  }
}

public class VantorelShotLoop {
  public let id: EntityID;
  public let weapon: wref<WeaponObject>;
  public let stopEvent: CName;
  public let serial: Int32;
  public let on: Bool;
}

public class VantorelShotLoopStop extends DelayCallback {
  public let sounds: wref<VantorelCopyShotSound>;
  public let id: EntityID;
  public let serial: Int32;

  public func Call() {
    let sounds = this.sounds;
    if IsDefined(sounds) {
      sounds.Stop(this.id, this.serial);
    }
  }
}

// The gun of a sound set: the set's name without "wea_set_" and its variant tails; a gun without
// a sound of its own sounds like a common one of its kind.
public func VantorelShotGun(audio: String, tags: array<CName>) -> String {
  let gun = StrBeginsWith(audio, "wea_set_") ? StrRight(audio, StrLen(audio) - 8) : audio;
  for tail in ["_dex", "_chaos", "_voodoo", "_panam", "_preset", "_prototype", "_suppressor"] {
    gun = StrReplace(gun, tail, "");
  }
  if ArrayContains(VantorelShotGuns(), gun) {
    return gun;
  }
  return ArrayContains(tags, n"Handgun") || ArrayContains(tags, n"Revolver") ? "unity" : "copperhead";
}

public func VantorelShotEvent(gun: String) -> String {
  if Equals(gun, "chao") || Equals(gun, "shingen") {
    return "w_gun_npc_" + gun + "_fire_single_voice_01";
  }
  if Equals(gun, "kenshin") {
    return "w_gun_npc_" + gun + "_fire_burst_voice_01";
  }
  return "w_gun_npc_" + gun + "_fire_voice_01";
}

public func VantorelShotLooped(gun: String) -> Bool {
  return ArrayContains(["ajax", "copperhead", "defender", "guillotine", "hmg", "ma70", "pulsar", "saratoga", "slaught"], gun);
}

public func VantorelShotGuns() -> array<String> {
  return ["achilles", "ajax", "ashura", "carnage", "chao", "copperhead", "crusher", "defender", "dian", "grad",
          "guillotine", "hmg", "igla", "kappa", "kenshin", "kyubi", "lexington", "liberty", "ma70", "masamune",
          "nekomata", "nova", "nue", "omaha", "overture", "palica", "pozhar", "pulsar", "quasar", "saratoga", "satara",
          "senkoh", "shingen", "sidewinder", "slaught", "sor22", "tactician", "testera", "toygun", "umbra", "unity",
          "yukimura", "zhuo"];
}
