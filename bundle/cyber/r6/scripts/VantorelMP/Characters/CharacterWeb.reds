module Vantorel.Characters

import Vantorel.WebUI.VantorelJson

// The state the `chars` page draws: the list, the chosen card, the status, the wizard's draft and
// the fixed texts. Every text goes through the pages' one quoting.
public abstract class VantorelCharacterWeb {
  public static func State(system: ref<VantorelCharacterSystem>) -> String {
    let status = system.webStatus;
    let neutral = system.webNeutral;
    if system.formOpen {
      status = system.lastError;
      neutral = false;
    } else if Equals(status, "") && IsDefined(system.lastCreated) {
      status = "Персонаж создан. Ваш ID: " + system.lastCreated.PublicIdText();
      neutral = true;
    }
    return "{\"max\":" + IntToString(system.GetMaxSlots())
      + ",\"loaded\":" + VantorelCharacterWeb.Flag(system.IsListReceived())
      + ",\"sel\":" + IntToString(system.webSlot)
      + ",\"confirm\":" + VantorelCharacterWeb.Flag(system.webConfirm)
      + ",\"status\":" + VantorelJson.Quote(status)
      + ",\"neutral\":" + VantorelCharacterWeb.Flag(neutral)
      + ",\"chars\":" + VantorelCharacterWeb.Characters(system.GetCharacters())
      + ",\"form\":" + VantorelCharacterWeb.Form(system)
      + ",\"origins\":" + VantorelCharacterWeb.Origins()
      + ",\"hint\":" + VantorelJson.Quote(VantorelCharacterWeb.Hint(system.formStep))
      + ",\"rules\":" + VantorelJson.Quote(VantorelCharacterWeb.Hint(1) + "\nВнешность настраивается в редакторе игры и сохраняется на сервере.")
      + ",\"empty\":[\"Нет персонажей\",\"Создайте своего первого жителя Найт-Сити\",\"Имя и фамилия видны другим игрокам. Внешность настраивается в редакторе игры и сохраняется на сервере.\"]}";
  }

  public static func Hint(step: Int32) -> String {
    if step <= 1 {
      return "Имя и фамилия: от 2 до 20 букв, без ников и цифр. Их видят другие игроки.\nДо трёх персонажей на один аккаунт Steam.";
    }
    return "Происхождение видно в досье персонажа.\n«Продолжить» откроет редактор внешности игры: лицо, причёска, кожа, глаза, татуировки, импланты. «Принять» в редакторе создаёт персонажа.";
  }

  private static func Characters(characters: array<ref<VantorelCharacter>>) -> String {
    let json = "[";
    let i = 0;
    while i < ArraySize(characters) {
      let character = characters[i];
      json = json + (i > 0 ? "," : "")
        + "{\"pid\":" + VantorelJson.Quote(character.PublicIdText())
        + ",\"name\":" + VantorelJson.Quote(character.FullName())
        + ",\"origin\":" + VantorelJson.Quote(VantorelOrigins.Title(character.origin))
        + ",\"body\":" + VantorelJson.Quote(character.IsFemale() ? "Женское" : "Мужское")
        + ",\"look\":" + VantorelJson.Quote(character.AppearanceCount() > 0 ? "своя" : "базовая")
        + ",\"story\":" + VantorelJson.Quote(Equals(character.backstory, "") ? "Прошлое этого человека пока никому не известно." : character.backstory)
        + "}";
      i += 1;
    }
    return json + "]";
  }

  private static func Form(system: ref<VantorelCharacterSystem>) -> String {
    return "{\"open\":" + VantorelCharacterWeb.Flag(system.formOpen)
      + ",\"step\":" + IntToString(Max(system.formStep, 1))
      + ",\"name\":" + VantorelJson.Quote(system.draftName)
      + ",\"surname\":" + VantorelJson.Quote(system.draftSurname)
      + ",\"female\":" + VantorelCharacterWeb.Flag(system.draftFemale)
      + ",\"story\":" + VantorelJson.Quote(system.draftBackstory)
      + ",\"origin\":" + VantorelJson.Quote(system.draftOrigin)
      + "}";
  }

  private static func Origins() -> String {
    let codes = VantorelOrigins.Codes();
    let titles = VantorelOrigins.Titles();
    let json = "[";
    let i = 0;
    while i < ArraySize(codes) {
      json = json + (i > 0 ? "," : "") + "[" + VantorelJson.Quote(codes[i]) + "," + VantorelJson.Quote(titles[i]) + "]";
      i += 1;
    }
    return json + "]";
  }

  private static func Flag(value: Bool) -> String {
    return value ? "true" : "false";
  }
}
