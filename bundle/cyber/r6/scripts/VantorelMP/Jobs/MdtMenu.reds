module Vantorel.Jobs

// The ink faction terminal for when the page is not ready: the police MDT, the medical
// dispatcher or an organisation's roster and stash. Every button only sends a command; the views
// redraw from the server's records.
public class VantorelMdtMenu {
  private let game: GameInstance;
  private let mode: String;
  private let faction: String;
  private let tab: String;
  private let data: ref<VantorelMdtData>;
  private let popup: ref<VantorelMdtPopup>;
  private let open: Bool;

  // Opens the terminal in a mode ("police", "medic", "org") on a tab ("" = the mode's first);
  // null when it cannot.
  public static func Open(game: GameInstance, mode: String, tab: String, faction: String) -> ref<VantorelMdtMenu> {
    let popups = CustomPopupManager.Get(game);
    let tabs = VantorelMdtMenu.Tabs(mode);
    if ArraySize(tabs) == 0 || !IsDefined(popups) || !popups.IsInitialized() {
      return null;
    }
    let menu = new VantorelMdtMenu();
    menu.game = game;
    menu.mode = mode;
    menu.faction = faction;
    menu.data = new VantorelMdtData();
    menu.open = true;
    menu.popup = VantorelMdtPopup.Create(menu, mode, faction, tabs);
    GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(menu.popup));
    menu.Show(ArrayContains(tabs, tab) ? tab : tabs[0]);
    return menu;
  }

  // The mode's tabs in order; none for a mode that is no terminal's.
  public static func Tabs(mode: String) -> array<String> {
    let tabs: array<String>;
    switch mode {
      case "police":
        tabs = ["wanted", "calls", "base", "fines", "faction"];
        break;
      case "medic":
        tabs = ["calls", "faction"];
        break;
      case "org":
        tabs = ["faction", "stash"];
        break;
      default:
        break;
    }
    return tabs;
  }

  // What showing the tab asks of the server; the base tab asks nothing.
  public static func ListCommand(tab: String) -> String {
    switch tab {
      case "wanted":
        return "/mdt_wanted";
      case "calls":
        return "/mdt_calls";
      case "fines":
        return "/mdt_fines";
      case "faction":
        return "/fac_roster";
      case "stash":
        return "/stash";
      default:
        return "";
    }
  }

  public func IsOpen() -> Bool {
    return this.open;
  }

  public func GetTab() -> String {
    return this.tab;
  }

  public func GetData() -> ref<VantorelMdtData> {
    return this.data;
  }

  // A terminal text from the server ("MDT|…", "FAC|…", "STASH|…"): kept, and drawn when its tab
  // shows.
  public func OnData(text: String) {
    if !this.open {
      return;
    }
    let tab = this.data.Take(text);
    if Equals(tab, this.tab) {
      this.popup.Redraw();
    }
  }

  public func Close() {
    if this.open {
      this.open = false;
      this.popup.Dismiss();
    }
  }

  public func OnClosed() {
    this.open = false;
  }

  public func Show(tab: String) {
    this.tab = tab;
    this.popup.ShowTab(tab);
    this.Refresh();
  }

  public func Refresh() {
    let command = VantorelMdtMenu.ListCommand(this.tab);
    if StrLen(command) > 0 {
      this.Send(command);
    }
  }

  // Accepting a call: the server hears of it unless it is already mine; the map gets its pin
  // (and the route when mine) and the list is asked again.
  public func AcceptCall(id: String) {
    let call = this.data.FindCall(id);
    if !IsDefined(call) {
      return;
    }
    let mine = call.Flag(6);
    if !mine {
      this.Send("/accept_call " + id);
    }
    let jobs = VantorelJobsSystem.Get(this.game);
    let position = new Vector4(StringToFloat(call.Field(7)), StringToFloat(call.Field(8)), StringToFloat(call.Field(9)), 1.0);
    jobs.AddCall(call.Number(0), call.Field(1), position, call.Field(2) + ": " + call.Field(3));
    if mine {
      jobs.TakeCall(call.Number(0));
    }
    this.popup.SetStatus("Вызов #" + id + ": метка на карте");
    this.Send("/mdt_calls");
  }

  public func Find(text: String) {
    let query = VantorelMenuText.Trim(text);
    if StrLen(query) > 0 {
      this.Send("/mdt_find " + query);
    }
  }

  // One rank up or down, never below 0.
  public func ChangeRank(id: String, step: Int32) {
    let member = this.data.FindMember(id);
    if IsDefined(member) {
      this.Send("/fac_rank " + id + " " + IntToString(Max(member.Number(2) + step, 0)));
    }
  }

  public func Kick(id: String) {
    if IsDefined(this.data.FindMember(id)) {
      this.Send("/fac_kick " + id);
    }
  }

  public func Invite() {
    VantorelJobsSystem.Get(this.game).InviteNearest();
    this.Send("/fac_roster");
  }

  public func SetSalary(rank: String, amount: String) {
    let rankValue = VantorelMenuText.NoBlanks(rank);
    let amountValue = VantorelMenuText.NoBlanks(amount);
    if StrLen(rankValue) > 0 && StrLen(amountValue) > 0 {
      this.Send("/setsalary " + rankValue + " " + amountValue);
    }
  }

  // The whole stack is always taken or put.
  public func Take(index: String) {
    let item = this.data.FindStash(index);
    if IsDefined(item) {
      this.Send("/stash_take " + index + " " + item.Field(3));
    }
  }

  public func Put(uid: String) {
    let item = this.data.FindOwn(uid);
    if IsDefined(item) {
      this.Send("/stash_put " + uid + " " + item.Field(3));
    }
  }

  // "/fdeposit" or "/fwithdraw" with the typed amount.
  public func Treasury(command: String, amount: String) {
    let value = VantorelMenuText.NoBlanks(amount);
    if StrLen(value) > 0 {
      this.Send(command + " " + value);
    }
  }

  private func Send(command: String) {
    VantorelJobsSystem.Get(this.game).Send(command);
  }
}
