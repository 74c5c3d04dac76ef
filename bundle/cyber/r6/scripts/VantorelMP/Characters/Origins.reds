module Vantorel.Characters

// Where a character comes from: the codes the server stores, in the order the screens offer them,
// with their titles.
public abstract class VantorelOrigins {
  public static func Codes() -> array<String> {
    return ["nightcity", "nusa", "norcal", "socal", "texas", "aldecaldo", "bakker", "nomads", "mexico", "haiti", "japan", "china", "ussr", "eec"];
  }

  public static func Titles() -> array<String> {
    return ["Найт-Сити", "НСША", "Северная Калифорния", "Южная Калифорния", "Республика Техас", "Кочевники: Альдекальдо", "Кочевники: Баккеры", "Кочевники: другие кланы", "Мексика", "Гаитянская диаспора", "Япония", "Китай", "СССР", "Европейское экономическое сообщество"];
  }

  public static func Title(code: String) -> String {
    let codes = VantorelOrigins.Codes();
    let titles = VantorelOrigins.Titles();
    let i = 0;
    while i < ArraySize(codes) {
      if Equals(codes[i], code) {
        return titles[i];
      }
      i += 1;
    }
    return "Неизвестно";
  }

  public static func IsOrigin(code: String) -> Bool {
    return ArrayContains(VantorelOrigins.Codes(), code);
  }
}
