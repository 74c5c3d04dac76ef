module Vantorel.Characters

// The creation wizard's rules, the same for both screens, and the CREATE text they lead to.
public abstract class VantorelCharacterRules {
  public static func NameError() -> String {
    return "Имя и фамилия: от 2 до 20 букв, без цифр и символов";
  }

  public static func OriginError() -> String {
    return "Выберите, откуда ваш персонаж";
  }

  // 2 to 40 bytes of UTF-8 (20 Cyrillic letters), without digits nor "_", "@", "#", "|", "~".
  public static func NameFits(name: String) -> Bool {
    let length = StrLen(name);
    if length < 2 || length > 40 {
      return false;
    }
    let i = 0;
    while i < length {
      if StrFindFirst("0123456789_@#|~", StrMid(name, i, 1)) >= 0 {
        return false;
      }
      i += 1;
    }
    return true;
  }

  // What the player typed, without the server's field and record separators.
  public static func Typed(text: String) -> String {
    return StrReplaceAll(StrReplaceAll(text, "|", ""), "~", "");
  }

  // A field the server must read as one: a separator inside would shift every field after it.
  public static func Framable(field: String) -> Bool {
    return !StrContains(field, "|") && !StrContains(field, "~");
  }

  public static func CreateText(name: String, surname: String, female: Bool, backstory: String, appearance: String, origin: String, body: String) -> String {
    let typed = VantorelCharacterRules.Typed(name) + "|" + VantorelCharacterRules.Typed(surname) + "|" + (female ? "f" : "m") + "|" + VantorelCharacterRules.Typed(backstory);
    return "CREATE|" + typed + "|" + appearance + "|" + origin + "|" + body;
  }
}
