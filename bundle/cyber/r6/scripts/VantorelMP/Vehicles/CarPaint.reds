module Vantorel.Vehicles

// The dealer's ten paint colours and the paint of a car's body: the "r,g,b" colour packed into the
// one number the customization component takes for each colour.
public abstract class VantorelCarPaint {
  public static func Colors() -> array<String> {
    return ["18,18,20", "230,230,228", "150,20,25", "240,200,40", "30,70,160", "20,120,80", "120,125,130", "250,110,30", "110,40,150", "60,220,235"];
  }

  public static func Names() -> array<String> {
    return ["Чёрный", "Белый", "Красный", "Жёлтый", "Синий", "Зелёный", "Графит", "Оранжевый", "Фиолетовый", "Бирюзовый"];
  }

  public static func IsColor(color: String) -> Bool {
    return ArrayContains(VantorelCarPaint.Colors(), color);
  }

  // The colour's name; empty for a colour that is none of the ten.
  public static func NameOf(color: String) -> String {
    let colors = VantorelCarPaint.Colors();
    let i = 0;
    while i < ArraySize(colors) {
      if Equals(colors[i], color) {
        return VantorelCarPaint.Names()[i];
      }
      i += 1;
    }
    return "";
  }

  // r + g / 100 + b / 10000, each channel a fraction of 255 kept to two decimals within 0.01-0.99
  // so that one channel never spills into the next; -1 for a text that is no "r,g,b".
  public static func Pack(color: String) -> Float {
    let channels = StrSplit(color, ",");
    if ArraySize(channels) != 3 {
      return -1.0;
    }
    let packed = 0.0;
    let scale = 1.0;
    for channel in channels {
      if !VantorelCarPaint.IsByte(channel) {
        return -1.0;
      }
      let share = Cast<Float>(RoundF(Cast<Float>(StringToInt(channel)) / 255.0 * 100.0)) / 100.0;
      packed += ClampF(share, 0.01, 0.99) * scale;
      scale /= 100.0;
    }
    return packed;
  }

  // Paints the body of a car whose model takes paint; false for any other car or colour.
  public static func Apply(vehicle: ref<VehicleObject>, color: String) -> Bool {
    if !IsDefined(vehicle) {
      return false;
    }
    let record = vehicle.GetRecordID();
    let packed = VantorelCarPaint.Pack(color);
    if packed < 0.0 || !VantorelCarRecord.CanRepaint(record) {
      return false;
    }
    let component = vehicle.GetVisualCustomizationComponent();
    if !IsDefined(component) {
      return false;
    }
    // The model's paint template says which parts keep their own look and whether the rims
    // take the paint.
    let none: TweakDBID;
    let template = TweakDBInterface.GetForeignKey(TDBID.Append(record, ".visualCustomizationTemplate"), none);
    let excluded = TweakDBInterface.GetCNameArray(TDBID.Append(template, ".excludedComponents"));
    let mask = TweakDBInterface.GetCName(TDBID.Append(template, ".mask"), n"");
    let rims = TweakDBInterface.GetBool(TDBID.Append(template, ".paintRims"), false);
    component.SetDefaultDecalsEnabled(false);
    component.SetGenericCustomization(excluded, mask, packed, packed, rims);
    return true;
  }

  private static func IsByte(text: String) -> Bool {
    let length = StrLen(text);
    if length < 1 || length > 3 {
      return false;
    }
    let i = 0;
    while i < length {
      if StrFindFirst("0123456789", StrMid(text, i, 1)) < 0 {
        return false;
      }
      i += 1;
    }
    return StringToInt(text) <= 255;
  }
}
