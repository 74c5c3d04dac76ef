module Vantorel.Jobs

// The ink player menu (G at another player) for when the page is not ready: police, medical and
// everyday actions on the target, each only a command; the server checks duty, rank and distance.
public class VantorelPlayerMenu {
  private let game: GameInstance;
  private let target: ref<VantorelNearPlayer>;
  private let popup: ref<VantorelPlayerMenuPopup>;
  private let open: Bool;

  // Opens the menu on the target for an asker of that faction kind and duty; null when it cannot.
  public static func Open(game: GameInstance, target: ref<VantorelNearPlayer>, kind: String, duty: Bool) -> ref<VantorelPlayerMenu> {
    let popups = CustomPopupManager.Get(game);
    if !IsDefined(target) || !IsDefined(popups) || !popups.IsInitialized() {
      return null;
    }
    let menu = new VantorelPlayerMenu();
    menu.game = game;
    menu.target = target;
    menu.open = true;
    menu.popup = VantorelPlayerMenuPopup.Create(menu, target, VantorelPlayerMenu.Items(target, kind, duty), VantorelPlayerMenu.Edge(kind, duty));
    GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(menu.popup));
    return menu;
  }

  // The menu's lines by the asker's role: captions have no action.
  public static func Items(target: ref<VantorelNearPlayer>, kind: String, duty: Bool) -> array<ref<VantorelMenuItem>> {
    let items: array<ref<VantorelMenuItem>>;
    if duty && Equals(kind, "police") {
      ArrayPush(items, VantorelMenuItem.Caption("NCPD"));
      if target.cuffed {
        ArrayPush(items, VantorelMenuItem.Create("uncuff", "Снять наручники"));
        ArrayPush(items, VantorelMenuItem.Create("drag", target.dragged ? "Отпустить" : "Вести за собой"));
        ArrayPush(items, VantorelMenuItem.Create("frisk", "Обыскать"));
        ArrayPush(items, VantorelMenuItem.Create("jail", "Посадить в камеру"));
      } else {
        ArrayPush(items, VantorelMenuItem.Create("cuff", "Надеть наручники"));
      }
      ArrayPush(items, VantorelMenuItem.Create("fine", "Выписать штраф"));
      ArrayPush(items, VantorelMenuItem.Create("wanted", target.wanted > 0 ? "Изменить розыск" : "Объявить в розыск"));
      if target.wanted > 0 {
        ArrayPush(items, VantorelMenuItem.Create("clear", "Снять розыск"));
      }
    }
    if duty && Equals(kind, "medic") {
      ArrayPush(items, VantorelMenuItem.Caption("TRAUMA TEAM"));
      ArrayPush(items, target.dead ? VantorelMenuItem.Create("revive", "Реанимировать") : VantorelMenuItem.Create("heal", "Вылечить"));
    }
    ArrayPush(items, VantorelMenuItem.Caption("ВСЕМ"));
    ArrayPush(items, VantorelMenuItem.Create("pay", "Передать деньги"));
    ArrayPush(items, VantorelMenuItem.Create("showid", "Показать ID-карту"));
    ArrayPush(items, VantorelMenuItem.Create("introduce", "Представиться"));
    ArrayPush(items, VantorelMenuItem.Create("close", "Закрыть"));
    return items;
  }

  public static func Edge(kind: String, duty: Bool) -> String {
    if duty && Equals(kind, "police") {
      return "NCPD FIELD UNIT  CUFF-LINK v2";
    }
    if duty && Equals(kind, "medic") {
      return "TTI MEDTECH  BIOMON";
    }
    return "PERSONAL LINK  NC-ID";
  }

  public func IsOpen() -> Bool {
    return this.open;
  }

  // The server's "FRISK|name~item|qty~…" answer for the target: the items, with their names.
  public func OnFrisk(text: String) {
    if !this.open || !StrBeginsWith(text, "FRISK|") {
      return;
    }
    let lines: array<String>;
    for record in VantorelMenuText.Records(text) {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) >= 2 {
        ArrayPush(lines, VantorelMenuText.ItemName(fields[0]) + "  x" + fields[1]);
      }
    }
    this.popup.ShowFrisk(lines);
  }

  public func Close() {
    if this.open {
      this.open = false;
      this.popup.Dismiss();
    }
  }

  // The popup left the screen.
  public func OnClosed() {
    this.open = false;
  }

  // A row: a direct action sends its command and closes the menu (frisk waits for its answer);
  // the others open their form.
  public func Act(action: String) {
    let id = this.target.publicId;
    switch action {
      case "close":
        this.Close();
        break;
      case "frisk":
        this.Send("/frisk " + id);
        break;
      case "fine":
      case "wanted":
      case "jail":
      case "pay":
        this.popup.ShowForm(VantorelPlayerForm.Of(action));
        break;
      case "cuff":
      case "uncuff":
      case "drag":
      case "clear":
      case "heal":
      case "revive":
      case "showid":
      case "introduce":
        this.Send("/" + action + " " + id);
        this.Close();
        break;
      default:
        break;
    }
  }

  // A form sent: field A is required, blanks removed; field B falls back to the form's default.
  public func Submit(form: ref<VantorelPlayerForm>, first: String, second: String) {
    let value = VantorelMenuText.NoBlanks(first);
    if StrLen(value) == 0 {
      return;
    }
    let command = "/" + form.action + " " + this.target.publicId + " " + value;
    if form.HasReason() {
      let reason = VantorelMenuText.Trim(second);
      command += " " + (StrLen(reason) > 0 ? reason : form.fallback);
    }
    this.Send(command);
    this.Close();
  }

  private func Send(command: String) {
    VantorelJobsSystem.Get(this.game).Send(command);
  }
}

// One line of the player menu: an action row, or a section caption without action.
public class VantorelMenuItem {
  public let action: String;
  public let label: String;

  public static func Create(action: String, label: String) -> ref<VantorelMenuItem> {
    let item = new VantorelMenuItem();
    item.action = action;
    item.label = label;
    return item;
  }

  public static func Caption(label: String) -> ref<VantorelMenuItem> {
    return VantorelMenuItem.Create("", label);
  }
}

// One of the player menu's forms: what it sends, its texts, and the default of its reason.
public class VantorelPlayerForm {
  public let action: String;
  public let title: String;
  public let first: String;
  // Empty for a form without a reason.
  public let second: String;
  public let fallback: String;
  public let info: String;

  public static func Of(action: String) -> ref<VantorelPlayerForm> {
    let form = new VantorelPlayerForm();
    form.action = action;
    switch action {
      case "fine":
        form.title = "ШТРАФ";
        form.first = "Сумма, €$ (до 100 000)";
        form.second = "Причина";
        form.fallback = "нарушение";
        form.info = "Игрок получит запрос и оплатит его кнопкой или командой /accept в течение 2 минут.";
        break;
      case "wanted":
        form.title = "РОЗЫСК";
        form.first = "Уровень 1-5";
        form.second = "Причина";
        form.fallback = "без причины";
        form.info = "Звёзды появятся у разыскиваемого, все офицеры на смене получат ориентировку.";
        break;
      case "jail":
        form.title = "КАМЕРА";
        form.first = "Срок, минут (1-60)";
        form.info = "Задержанный будет перемещён в камеру участка, по истечении срока выйдет к стойке дежурного.";
        break;
      default:
        form.title = "ПЕРЕДАТЬ ДЕНЬГИ";
        form.first = "Сумма, €$ наличными";
        form.info = "Деньги уходят с наличных, игрок должен быть рядом (до 5 м).";
        break;
    }
    return form;
  }

  public func HasReason() -> Bool {
    return StrLen(this.second) > 0;
  }
}
