module Vantorel.World

import Vantorel.World.VantorelNumbers

// The modules' own map pins: registered through the game's mappin system and kept in the registry,
// so that the marker filters let them through and the pin style tints and scales them.
public abstract class VantorelMap {
  // Quest definitions only render while a journal entry drives them, and a session has none.
  public static func Pin(mappins: ref<MappinSystem>, data: MappinData, position: Vector4) -> NewMappinID {
    if data.mappinType == t"Mappins.QuestStaticMappinDefinition" {
      data.mappinType = t"Mappins.DropPointStaticMappin";
    }
    data.active = true;
    let id = mappins.RegisterMappin(data, position);
    VantorelMapRegistry.Get(mappins.GetGameInstance()).Add(id);
    let exists = IsDefined(mappins.GetMappin(id));
    VantorelWorldLog("[map] pin " + VantorelMap.IdText(id) + " variant " + IntToString(Cast<Int32>(EnumInt(data.variant)))
      + " at " + FloatToStringPrec(position.X, 1) + " " + FloatToStringPrec(position.Y, 1) + " " + FloatToStringPrec(position.Z, 1)
      + " exists=" + (exists ? "true" : "false"));
    return id;
  }

  // A pin that every filter shows.
  public static func PinAlways(mappins: ref<MappinSystem>, data: MappinData, position: Vector4) -> NewMappinID {
    let registry = VantorelMapRegistry.Get(mappins.GetGameInstance());
    registry.Expect(position);
    let id = VantorelMap.Pin(mappins, data, position);
    registry.SetAlways(id);
    registry.StopExpecting();
    return id;
  }

  // "r,g,b" of integers 0..255 (255 for a part that is no number) tints the pin; any other text
  // takes the tint away.
  public static func SetColor(id: NewMappinID, rgb: String) {
    let registry = VantorelMapRegistry.Get(GetGameInstance());
    let parts = StrSplit(rgb, ",");
    if ArraySize(parts) != 3 {
      registry.ClearTint(id);
      return;
    }
    registry.SetTint(id, new HDRColor(VantorelMap.Channel(parts[0]), VantorelMap.Channel(parts[1]), VantorelMap.Channel(parts[2]), 1.0));
  }

  public static func SetSmall(id: NewMappinID) {
    VantorelMapRegistry.Get(GetGameInstance()).SetSmall(id);
  }

  public static func Unpin(mappins: ref<MappinSystem>, id: NewMappinID) {
    mappins.UnregisterMappin(id);
    VantorelMapRegistry.Get(mappins.GetGameInstance()).Remove(id);
  }

  public static func IsOurs(mappin: ref<IMappin>) -> Bool {
    if !IsDefined(mappin) {
      return false;
    }
    let registry = VantorelMapRegistry.Get(GetGameInstance());
    return registry.Has(mappin.GetNewMappinID()) || registry.IsExpected(mappin.GetWorldPosition());
  }

  public static func IsAlways(mappin: ref<IMappin>) -> Bool {
    if !IsDefined(mappin) {
      return false;
    }
    let registry = VantorelMapRegistry.Get(GetGameInstance());
    return registry.IsAlways(mappin.GetNewMappinID()) || registry.IsExpected(mappin.GetWorldPosition());
  }

  // The style of the pin's record; nothing for a pin the modules know nothing of.
  public static func Apply(icon: ref<inkWidget>, pin: ref<VantorelMapPin>) {
    if !IsDefined(icon) || !IsDefined(pin) {
      return;
    }
    if pin.tinted {
      icon.SetTintColor(pin.tint);
    }
    if pin.small {
      icon.SetScale(new Vector2(0.35, 0.35));
    }
  }

  public static func IdText(id: NewMappinID) -> String {
    return IntToString(Cast<Int32>(id.value));
  }

  private static func Channel(part: String) -> Float {
    let text = StrReplaceAll(part, " ", "");
    if !VantorelNumbers.IsNumber(text) || StrContains(text, ".") {
      return 1.0;
    }
    return Cast<Float>(Max(0, Min(255, StringToInt(text)))) / 255.0;
  }
}
