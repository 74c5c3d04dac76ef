module Vantorel.Vehicles

// The texts shared by the car screens.
public abstract class VantorelCarTexts {
  // The record without its "Vehicle.v_" head and "_player" tail, for a model nothing names.
  public static func BareRecord(record: String) -> String {
    let text = StrReplace(record, "Vehicle.v_", "");
    return StrReplace(text, "_player", "");
  }

  public static func StateName(state: String) -> String {
    if Equals(state, "out") {
      return "в городе";
    }
    if Equals(state, "impound") {
      return "на штрафстоянке";
    }
    return "в гараже";
  }

  // What answers any call of a car: cars are taken out at garages now.
  public static func NoCall() -> String {
    return "Машины больше не подают. Заберите свою в гараже у дома или на городской стоянке";
  }

  // The model's facts the database has, one a line, then its description after a blank line.
  public static func Stats(record: TweakDBID) -> String {
    if !VantorelCarRecord.IsKnown(record) {
      return "Нет данных";
    }
    let lines: array<String>;
    let horsepower = VantorelCarRecord.Horsepower(record);
    if horsepower > 0.0 {
      ArrayPush(lines, "Мощность: " + IntToString(RoundF(horsepower)) + " л.с.");
    }
    let mass = VantorelCarRecord.Mass(record);
    if mass > 0.0 {
      ArrayPush(lines, "Масса: " + IntToString(RoundF(mass)) + " кг");
    }
    let layout = VantorelCarRecord.Layout(record);
    if StrLen(layout) > 0 {
      ArrayPush(lines, "Привод: " + layout);
    }
    let years = VantorelCarRecord.Years(record);
    if StrLen(years) > 0 {
      ArrayPush(lines, "Годы выпуска: " + years);
    }
    let speed = VantorelCarRecord.TopSpeed(record);
    if speed > 0.0 {
      ArrayPush(lines, "Макс. скорость: около " + IntToString(RoundF(speed * 3.6)) + " км/ч");
    }
    let info = VantorelCarRecord.Info(record);
    if StrLen(info) > 0 {
      ArrayPush(lines, "");
      ArrayPush(lines, info);
    }
    if ArraySize(lines) == 0 {
      return "Нет данных";
    }
    let text = lines[0];
    let i = 1;
    while i < ArraySize(lines) {
      text += "\n" + lines[i];
      i += 1;
    }
    return text;
  }
}
