module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The terminal's ink frame over a shade: the panel with its edge caption, the header with the
// brand, the title, the tab buttons and "Обновить", the view of the tab and the yellow status
// line. Escape closes it.
public class VantorelMdtPopup extends VantorelMenuPopup {
  private let menu: wref<VantorelMdtMenu>;
  private let panel: ref<inkCanvas>;
  private let body: ref<inkCanvas>;
  private let list: ref<inkCanvas>;
  private let status: ref<inkText>;
  private let tab: String;
  // The inputs of the tab's view, by their names.
  private let search: ref<HubTextInput>;
  private let rank: ref<HubTextInput>;
  private let salary: ref<HubTextInput>;
  private let amount: ref<HubTextInput>;
  private let leaderBox: ref<inkCanvas>;

  public static func Create(menu: ref<VantorelMdtMenu>, mode: String, faction: String, tabs: array<String>) -> ref<VantorelMdtPopup> {
    let popup = new VantorelMdtPopup();
    popup.menu = menu;
    popup.Build(mode, faction, tabs);
    return popup;
  }

  public static func Edge(mode: String) -> String {
    switch mode {
      case "police":
        return "NCPD MDT  BUILD 2077.11  CJIS LINK";
      case "medic":
        return "TTI DISPATCH  PLATINUM GRID";
      default:
        return "SECURE CHANNEL  CREW LINK";
    }
  }

  public static func Brand(mode: String) -> String {
    switch mode {
      case "police":
        return "NCPD  MOBILE DATA TERMINAL";
      case "medic":
        return "TRAUMA TEAM INTERNATIONAL  ·  DISPATCH";
      default:
        return "СВОИ";
    }
  }

  public static func Title(mode: String, faction: String) -> String {
    switch mode {
      case "police":
        return "MDT";
      case "medic":
        return "ДИСПЕТЧЕР";
      default:
        return faction;
    }
  }

  public static func TabName(tab: String) -> String {
    switch tab {
      case "wanted":
        return "Розыск";
      case "calls":
        return "Вызовы";
      case "base":
        return "База";
      case "fines":
        return "Штрафы";
      case "faction":
        return "Фракция";
      default:
        return "Общак";
    }
  }

  protected func Closed() {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.OnClosed();
    }
  }

  public func SetStatus(text: String) {
    this.status.SetText(text);
  }

  // The tab's view anew: its inputs and its list.
  public func ShowTab(tab: String) {
    this.tab = tab;
    if IsDefined(this.body) {
      this.panel.RemoveChild(this.body);
    }
    this.ForgetInputs();
    this.search = null;
    this.rank = null;
    this.salary = null;
    this.amount = null;
    this.leaderBox = null;
    this.list = null;
    this.body = UiStyle.Canvas(this.panel, 50.0, 200.0, 3420.0, 1640.0);
    this.body.SetName(StringToName("view_" + tab));
    if Equals(tab, "base") {
      this.search = this.AddInput(this.body, n"search", "ID персонажа или имя", 40, 0.0, 0.0, 1400.0);
      this.AddButton(this.body, "find", "Найти", 1440.0, 0.0, 380.0);
    }
    if Equals(tab, "stash") {
      this.amount = this.AddInput(this.body, n"amount", "Сумма, €$", 9, 0.0, 1480.0, 600.0);
      this.AddButton(this.body, "deposit", "Внести", 640.0, 1480.0, 380.0);
    }
    this.Redraw();
  }

  // The list of the tab from the kept data; typed inputs stay as they are.
  public func Redraw() {
    let menu = this.menu;
    if !IsDefined(menu) || !IsDefined(this.body) {
      return;
    }
    if IsDefined(this.list) {
      this.body.RemoveChild(this.list);
    }
    let data = menu.GetData();
    this.list = UiStyle.Canvas(this.body, 0.0, 0.0, 3420.0, 1640.0);
    let leader = Equals(this.tab, "faction") && data.rosterLeader;
    if leader && !IsDefined(this.leaderBox) {
      this.BuildLeaderBox();
    }
    if !leader && IsDefined(this.leaderBox) {
      this.body.RemoveChild(this.leaderBox);
      ArrayRemove(this.inputs, this.rank);
      ArrayRemove(this.inputs, this.salary);
      this.leaderBox = null;
    }
    let views = VantorelMdtViews.Create(this, this.list);
    switch this.tab {
      case "wanted":
        views.Wanted(data);
        break;
      case "calls":
        views.Calls(data);
        break;
      case "base":
        views.Person(data);
        break;
      case "fines":
        views.Fines(data);
        break;
      case "faction":
        views.Roster(data);
        break;
      default:
        views.Stash(data);
        break;
    }
  }

  // The views' buttons come back here.
  public func Button(parent: ref<inkCompoundWidget>, action: String, text: String, x: Float, y: Float, width: Float) -> ref<SimpleButton> {
    return this.AddButton(parent, action, text, x, y, width);
  }

  public func Pick(action: String) {
    let menu = this.menu;
    if !IsDefined(menu) {
      return;
    }
    let colon = StrFindFirst(action, ":");
    let verb = colon >= 0 ? StrLeft(action, colon) : action;
    let key = colon >= 0 ? StrMid(action, colon + 1, StrLen(action) - colon - 1) : "";
    switch verb {
      case "tab":
        menu.Show(key);
        break;
      case "refresh":
        menu.Refresh();
        break;
      case "accept":
        menu.AcceptCall(key);
        break;
      case "find":
        menu.Find(this.search.GetText());
        break;
      case "up":
        menu.ChangeRank(key, 1);
        break;
      case "down":
        menu.ChangeRank(key, -1);
        break;
      case "kick":
        menu.Kick(key);
        break;
      case "invite":
        menu.Invite();
        break;
      case "salary":
        menu.SetSalary(this.rank.GetText(), this.salary.GetText());
        break;
      case "take":
        menu.Take(key);
        break;
      case "put":
        menu.Put(key);
        break;
      case "deposit":
        menu.Treasury("/fdeposit", this.amount.GetText());
        break;
      case "withdraw":
        menu.Treasury("/fwithdraw", this.amount.GetText());
        break;
      default:
        break;
    }
  }

  // Leaders' controls on the roster tab, on the right: invitation and salaries.
  private func BuildLeaderBox() {
    let box = UiStyle.Canvas(this.body, 2400.0, 0.0, 1000.0, 1640.0);
    box.SetName(n"leaderbox");
    this.leaderBox = box;
    this.AddButton(box, "invite", "Пригласить ближайшего", 0.0, 0.0, 800.0);
    this.rank = this.AddInput(box, n"rank", "Ранг", 2, 0.0, 1280.0, 200.0);
    this.salary = this.AddInput(box, n"salaryamount", "Сумма, €$", 6, 240.0, 1280.0, 500.0);
    this.AddButton(box, "salary", "Сохранить зарплату", 0.0, 1400.0, 800.0);
  }

  private func Build(mode: String, faction: String, tabs: array<String>) {
    let root = this.GetRootCompoundWidget();
    let shade = CCStyle.Rect(root, UiStyle.Ink(), 0.35);
    CCStyle.Place(shade, 0.0, 0.0, 3840.0, 2160.0);
    this.panel = UiStyle.Panel(root, 160.0, 100.0, 3520.0, 1960.0, "", VantorelMdtPopup.Edge(mode));
    CCStyle.Place(UiStyle.Text(this.panel, VantorelMdtPopup.Brand(mode), 24, UiStyle.Red(), n"Medium"), 50.0, 40.0, 1000.0, 32.0);
    let title = UiStyle.Plain(this.panel, VantorelMdtPopup.Title(mode, faction), 64, UiStyle.Cyan());
    title.SetName(n"title");
    CCStyle.Place(title, 50.0, 80.0, 1000.0, 80.0);
    let x = 1080.0;
    for tab in tabs {
      this.AddButton(this.panel, "tab:" + tab, VantorelMdtPopup.TabName(tab), x, 80.0, 380.0);
      x += 400.0;
    }
    this.AddButton(this.panel, "refresh", "Обновить", x, 80.0, 380.0);
    let close = UiStyle.Text(this.panel, "Esc закрыть", 30, UiStyle.Grey(), n"Medium");
    close.SetHorizontalAlignment(textHorizontalAlignment.Right);
    CCStyle.Place(close, 3020.0, 30.0, 450.0, 40.0);
    this.status = UiStyle.Plain(this.panel, "", 34, UiStyle.Yellow());
    this.status.SetName(n"mdtstatus");
    CCStyle.Place(this.status, 50.0, 1860.0, 2800.0, 50.0);
  }
}
