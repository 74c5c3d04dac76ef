module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle
import VantorelHUD.VantorelAmount

// The terminal's views drawn into the tab's list canvas, in the ink wording: text lines, and rows
// with their buttons up to the number the screen holds.
public class VantorelMdtViews {
  private let popup: wref<VantorelMdtPopup>;
  private let list: ref<inkCanvas>;

  public static func Create(popup: ref<VantorelMdtPopup>, list: ref<inkCanvas>) -> ref<VantorelMdtViews> {
    let views = new VantorelMdtViews();
    views.popup = popup;
    views.list = list;
    return views;
  }

  public static func CallRows() -> Int32 {
    return 10;
  }

  public static func RosterRows() -> Int32 {
    return 12;
  }

  public static func StashRows() -> Int32 {
    return 12;
  }

  public static func OwnRows() -> Int32 {
    return 9;
  }

  // Text lines of the wanted, fines and history lists that the panel holds.
  public static func TextRows() -> Int32 {
    return 30;
  }

  public func Wanted(data: ref<VantorelMdtData>) {
    this.Caption("В РОЗЫСКЕ СЕЙЧАС", 0.0, 0.0);
    let lines: array<String>;
    for record in data.wanted {
      let level = Min(record.Number(2), 5);
      ArrayPush(lines, IntToString(level) + "*   #" + record.Field(0) + "  " + record.Field(1) + "   ·   " + record.Field(3));
    }
    this.Lines(lines, "Никто не в розыске", 70.0);
  }

  public func Fines(data: ref<VantorelMdtData>) {
    this.Caption("ВЫПИСАННЫЕ ШТРАФЫ, ПОСЛЕДНИЕ 30", 0.0, 0.0);
    let lines: array<String>;
    for fine in data.fines {
      ArrayPush(lines, fine.Field(0) + "   #" + fine.Field(1) + " " + fine.Field(2) + "   €$ " + fine.Field(3) + "   " + fine.Field(4)
        + "   (" + fine.Field(5) + ")   " + (fine.Flag(6) ? "оплачен" : "не оплачен"));
    }
    this.Lines(lines, "Штрафов нет", 70.0);
  }

  // Calls: accepting one nobody took, or marking one of mine; others' calls are dimmed.
  public func Calls(data: ref<VantorelMdtData>) {
    this.Caption("ВЫЗОВЫ: ПРИНЯТЬ = МЕТКА НА КАРТЕ И ЗВОНЯЩЕМУ СООБЩЕНИЕ", 0.0, 0.0);
    if ArraySize(data.calls) == 0 {
      this.Line(n"empty", "Открытых вызовов нет", 0.0, 70.0, UiStyle.Grey());
      return;
    }
    let i = 0;
    while i < Min(ArraySize(data.calls), VantorelMdtViews.CallRows()) {
      let call = data.calls[i];
      let y = 70.0 + 150.0 * Cast<Float>(i);
      let taker = call.Field(5);
      let mine = call.Flag(6);
      let text = "#" + call.Field(0) + "   " + call.Field(2) + ": " + call.Field(3) + "   ·   " + IntToString(call.Number(4) / 60) + " мин назад";
      if StrLen(taker) > 0 && !mine {
        text += "   ·   принял " + taker;
      }
      let line = this.Line(n"call", text, 0.0, y, UiStyle.Cyan());
      line.SetSize(new Vector2(2800.0, 48.0));
      if mine {
        this.Line(n"callstate", "Вы приняли вызов", 0.0, y + 56.0, UiStyle.Yellow());
        this.Button("accept:" + call.Field(0), "Метка", 2900.0, y);
      } else {
        if StrLen(taker) == 0 {
          this.Line(n"callstate", "Никто не принял", 0.0, y + 56.0, UiStyle.Grey());
          this.Button("accept:" + call.Field(0), "Принять", 2900.0, y);
        } else {
          line.SetOpacity(0.5);
        }
      }
      i += 1;
    }
  }

  // The search answer as text lines; nothing before the first search.
  public func Person(data: ref<VantorelMdtData>) {
    if !data.searched {
      return;
    }
    let person = data.person;
    if !IsDefined(person) {
      this.Line(n"person", "Никого не найдено", 0.0, 140.0, UiStyle.Grey());
      return;
    }
    let level = person.Number(4);
    let head = person.Field(1) + "   ID " + person.Field(0) + "   " + (person.Flag(6) ? "в сети" : "не в сети") + (person.Flag(7) ? ", сейчас в камере" : "");
    if level > 0 {
      head += "   РОЗЫСК " + IntToString(level) + "*";
    }
    let lines: array<String>;
    ArrayPush(lines, head);
    ArrayPush(lines, "Фракция: " + (StrLen(person.Field(2)) > 0 ? person.Field(2) + ", " + person.Field(3) : "нет"));
    ArrayPush(lines, "Розыск: " + (level > 0 ? IntToString(level) + "*, " + person.Field(5) : "нет"));
    let fines = 0;
    let unpaid = 0;
    let arrests = 0;
    for entry in data.entries {
      if Equals(entry.Field(0), "fine") {
        fines += 1;
        unpaid += entry.Flag(5) ? 0 : 1;
      }
      if Equals(entry.Field(0), "jail") {
        arrests += 1;
      }
    }
    ArrayPush(lines, "Штрафы: " + IntToString(fines) + ", не оплачено " + IntToString(unpaid) + "   ·   Судимости (аресты): " + IntToString(arrests));
    if person.Number(8) > 1 {
      ArrayPush(lines, "Совпадений " + person.Field(8) + ", показан первый");
    }
    ArrayPush(lines, "Записи");
    for entry in data.entries {
      ArrayPush(lines, VantorelMdtViews.Entry(entry));
    }
    if ArraySize(data.entries) == 0 {
      ArrayPush(lines, "Записей нет");
    }
    this.Lines(lines, "", 140.0);
  }

  public static func Entry(entry: ref<VantorelMdtRecord>) -> String {
    let kind = entry.Field(0);
    let text: String;
    if Equals(kind, "fine") {
      text = "Штраф €$ " + VantorelAmount(Cast<Int64>(entry.Number(2)));
    } else {
      text = Equals(kind, "jail") ? "Арест, " + entry.Field(2) + " мин" : kind + ", уровень " + entry.Field(2);
    }
    text += "   " + entry.Field(3) + ", " + entry.Field(4) + " · " + entry.Field(1);
    if Equals(kind, "fine") {
      text += "   " + (entry.Flag(5) ? "оплачен" : "не оплачен");
    }
    return text;
  }

  // The roster with leaders' rank and dismissal buttons, and for leaders the salaries.
  public func Roster(data: ref<VantorelMdtData>) {
    if !data.rosterKnown {
      this.Line(n"rosterhead", "Загрузка", 0.0, 0.0, UiStyle.Grey());
      return;
    }
    let online = 0;
    for member in data.members {
      if Equals(member.Field(4), "duty") || Equals(member.Field(4), "online") {
        online += 1;
      }
    }
    let head = "СОСТАВ " + data.factionName + ": " + IntToString(ArraySize(data.members)) + ", в сети " + IntToString(online) + "   ·   ваш ранг " + data.ownRank;
    this.Caption(head, 0.0, 0.0);
    let i = 0;
    while i < Min(ArraySize(data.members), VantorelMdtViews.RosterRows()) {
      let member = data.members[i];
      let y = 70.0 + 110.0 * Cast<Float>(i);
      let state = member.Field(4);
      let seen = Equals(state, "duty") ? "на смене" : (Equals(state, "online") ? "в сети" : "не в сети, " + member.Field(5));
      let line = this.Line(n"member", "#" + member.Field(0) + "  " + member.Field(1) + "   ·   " + member.Field(3) + "   ·   " + seen, 0.0, y, UiStyle.Cyan());
      if !Equals(state, "duty") && !Equals(state, "online") {
        line.SetOpacity(0.5);
      }
      if data.rosterLeader {
        this.Button("up:" + member.Field(0), "Повысить", 1300.0, y);
        this.Button("down:" + member.Field(0), "Понизить", 1620.0, y);
        this.Button("kick:" + member.Field(0), "Уволить", 1940.0, y);
      }
      i += 1;
    }
    if data.rosterLeader {
      this.Caption("ЗАРПЛАТЫ ЗА 30 МИН СМЕНЫ", 2400.0, 140.0);
      let j = 0;
      while j < Min(ArraySize(data.ranks), 18) {
        let rank = data.ranks[j];
        this.Line(n"rank", rank.Field(0) + "  " + rank.Field(1) + "   €$ " + rank.Field(2), 2400.0, 200.0 + 56.0 * Cast<Float>(j), UiStyle.Cyan());
        j += 1;
      }
    }
  }

  // The stash to take from, the own items to put in, the treasury for leaders to draw on.
  public func Stash(data: ref<VantorelMdtData>) {
    if !data.stashKnown {
      this.Line(n"stashhead", "Загрузка", 0.0, 0.0, UiStyle.Grey());
      return;
    }
    this.Caption("ОБЩАК: €$ " + data.treasury, 0.0, 0.0);
    if ArraySize(data.stash) == 0 {
      this.Line(n"empty", "Пусто", 0.0, 70.0, UiStyle.Grey());
    }
    let i = 0;
    while i < Min(ArraySize(data.stash), VantorelMdtViews.StashRows()) {
      let item = data.stash[i];
      let y = 70.0 + 100.0 * Cast<Float>(i);
      this.Line(n"stashitem", VantorelMenuText.ItemName(item.Field(2)) + "  x" + item.Field(3), 0.0, y, UiStyle.Cyan());
      this.Button("take:" + item.Field(1), "Взять", 1300.0, y);
      i += 1;
    }
    this.Caption("Мои вещи", 1750.0, 0.0);
    let j = 0;
    while j < Min(ArraySize(data.own), VantorelMdtViews.OwnRows()) {
      let own = data.own[j];
      let y = 70.0 + 100.0 * Cast<Float>(j);
      this.Line(n"ownitem", VantorelMenuText.ItemName(own.Field(2)) + "  x" + own.Field(3), 1750.0, y, UiStyle.Cyan());
      this.Button("put:" + own.Field(1), "Положить", 3050.0, y);
      j += 1;
    }
    if data.stashLeader {
      this.Button("withdraw", "Снять", 1040.0, 1480.0);
    }
  }

  private func Lines(lines: array<String>, empty: String, top: Float) {
    if ArraySize(lines) == 0 && StrLen(empty) > 0 {
      this.Line(n"empty", empty, 0.0, top, UiStyle.Grey());
      return;
    }
    let i = 0;
    while i < Min(ArraySize(lines), VantorelMdtViews.TextRows()) {
      this.Line(n"line", lines[i], 0.0, top + 50.0 * Cast<Float>(i), UiStyle.Cyan()).SetSize(new Vector2(3400.0, 48.0));
      i += 1;
    }
  }

  private func Caption(text: String, x: Float, y: Float) {
    let caption = UiStyle.Text(this.list, text, 34, UiStyle.Red(), n"Semi-Bold");
    caption.SetName(n"caption");
    CCStyle.Place(caption, x, y, 2300.0, 50.0);
  }

  // A line of a column; lists without buttons widen theirs.
  private func Line(name: CName, text: String, x: Float, y: Float, color: HDRColor) -> ref<inkText> {
    let line = UiStyle.Plain(this.list, text, 32, color);
    line.SetName(name);
    CCStyle.Place(line, x, y, 1250.0, 48.0);
    return line;
  }

  private func Button(action: String, text: String, x: Float, y: Float) {
    let popup = this.popup;
    if IsDefined(popup) {
      popup.Button(this.list, action, text, x, y, 280.0);
    }
  }
}
