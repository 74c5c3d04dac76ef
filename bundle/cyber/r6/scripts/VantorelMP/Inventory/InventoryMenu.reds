module Vantorel.Inventory

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The inventory in the game's own look, for when the web one is off: a blocking popup over the
// game's inventory screen that draws the server's state and sends requests; it redraws only from
// the server's answers. Escape (the popup's close action) closes it, and so does the I key from
// 0.3 s after the opening.
public class VantorelInventoryMenu extends InGamePopup {
  private let system: wref<VantorelServerInventory>;
  private let tab: String;
  // Closed by the system: it leaves without telling the system back.
  private let dismissed: Bool;
  private let listening: Bool;
  private let openedAt: Float;
  private let shift: Bool;
  // Screen pixels to the 4K stage: stage = (screen - offset) * scale.
  private let scale: Float;
  private let offset: Vector2;
  private let cells: array<ref<VantorelInventoryCell>>;
  private let measuring: array<ref<VantorelInventoryCell>>;
  // The stack picked up, the press that picked it and whether it is dragged.
  private let held: ref<VantorelInventoryCell>;
  private let pressAt: Vector2;
  private let pressed: Bool;
  private let dragging: Bool;
  // A press on the zone over the figure turns it while the button is held.
  private let turning: Bool;
  private let turnAt: Float;
  private let layout: ref<VantorelInventoryMenuLayout>;
  private let card: ref<VantorelInventoryCard>;

  public static func Create(system: ref<VantorelServerInventory>, tab: String) -> ref<VantorelInventoryMenu> {
    let menu = new VantorelInventoryMenu();
    menu.system = system;
    menu.tab = tab;
    menu.ReadPointerScale();
    menu.GetRootCompoundWidget().SetName(n"inventorystage");
    menu.layout = VantorelInventoryMenuLayout.Build(menu.GetRootCompoundWidget(), menu);
    menu.card = VantorelInventoryCard.Create(menu.GetRootCompoundWidget(), menu);
    return menu;
  }

  public func UseCursor() -> Bool {
    return true;
  }

  public func IsBlocking() -> Bool {
    return true;
  }

  public func UseVignette() -> Bool {
    return false;
  }

  public func UseTimeDilation() -> Bool {
    return false;
  }

  public func UseBackgroundBlur() -> Bool {
    return false;
  }

  public func GetInputContext() -> CName {
    return n"ModalPopup";
  }

  public func AddCell(cell: ref<VantorelInventoryCell>) {
    ArrayPush(this.cells, cell);
  }

  public func GetTab() -> String {
    return this.tab;
  }

  // The display's resolution decides the scale; an unknown one counts as 1920x1080.
  private func ReadPointerScale() {
    this.scale = 2.0;
    this.offset = new Vector2(0.0, 0.0);
    let settings = GameInstance.GetSettingsSystem(GetGameInstance());
    let setting = IsDefined(settings) ? settings.GetVar(n"/video/display", n"Resolution") as ConfigVarListString : null;
    if !IsDefined(setting) {
      return;
    }
    let parts = StrSplit(setting.GetValue(), "x");
    let width = ArraySize(parts) == 2 ? StringToFloat(parts[0]) : 0.0;
    let height = ArraySize(parts) == 2 ? StringToFloat(parts[1]) : 0.0;
    if width <= 0.0 || height <= 0.0 {
      return;
    }
    this.scale = MinF(3840.0 / width, 2160.0 / height);
    this.offset = new Vector2((width - 3840.0 / this.scale) / 2.0, (height - 2160.0 / this.scale) / 2.0);
  }

  public func ToStage(screen: Vector2) -> Vector2 {
    return new Vector2((screen.X - this.offset.X) * this.scale, (screen.Y - this.offset.Y) * this.scale);
  }

  public func Dismiss() {
    this.dismissed = true;
    if this.IsAttached() {
      this.Close();
    }
  }

  protected cb func OnAttach() {
    if this.dismissed {
      this.Close();
      return;
    }
    let game = GetGameInstance();
    this.openedAt = EngineTime.ToFloat(GameInstance.GetSimTime(game));
    GameInstance.GetUISystem(game).PushGameContext(UIGameContext.ModalPopup);
    GameInstance.GetCallbackSystem(game).RegisterCallback(n"Input/Key", this, n"OnKey");
    let root = this.GetRootCompoundWidget();
    root.SetInteractive(true);
    root.RegisterToCallback(n"OnPress", this, n"OnPointerPress");
    root.RegisterToCallback(n"OnRelease", this, n"OnPointerRelease");
    root.RegisterToCallback(n"OnRelative", this, n"OnPointerMove");
    this.listening = true;
    this.Refresh();
  }

  // The player closed it: the system closes the host screen and tells the server.
  protected cb func OnDetach() {
    if this.listening {
      this.listening = false;
      let game = GetGameInstance();
      GameInstance.GetUISystem(game).PopGameContext(UIGameContext.ModalPopup);
      GameInstance.GetCallbackSystem(game).UnregisterCallback(n"Input/Key", this);
    }
    let system = this.system;
    if !this.dismissed && IsDefined(system) {
      this.dismissed = true;
      system.screens.MenuClosed(this);
    }
  }

  private cb func OnKey(evt: ref<KeyInputEvent>) {
    let key = evt.GetKey();
    let action = evt.GetAction();
    if Equals(key, EInputKey.IK_Shift) {
      this.shift = Equals(action, EInputAction.IACT_Press);
    }
    this.MeasureIcons();
    if Equals(key, EInputKey.IK_I) && Equals(action, EInputAction.IACT_Release) {
      let now = EngineTime.ToFloat(GameInstance.GetSimTime(GetGameInstance()));
      if now - this.openedAt >= 0.3 {
        this.Close();
      }
    }
  }

  // The server's STATE or CONT changed what the menu shows.
  public func Refresh() {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    this.Drop();
    this.layout.Refresh(system, this.tab);
    for cell in this.cells {
      cell.item = null;
    }
    this.Place(system.uiItems, "pockets");
    this.Place(system.uiItems, "backpack");
    this.Place(system.contItems, "cont");
    for item in system.uiItems {
      if Equals(item.section, "equip") {
        this.Put(this.BodyCell(item.slot), item);
      }
    }
    let slot = 0;
    while slot < ArraySize(system.quick) && slot < 5 {
      this.Put(this.Cell("quick", slot), this.Stack(system.uiItems, system.quick[slot]));
      slot += 1;
    }
    for cell in this.cells {
      this.Draw(cell);
    }
  }

  // A section's stacks by their position; the unplaced ones then take its first empty cells.
  private func Place(items: array<ref<VantorelUiItem>>, zone: String) {
    let contItems = Equals(zone, "cont");
    for item in items {
      if (contItems || Equals(item.section, zone)) && item.pos >= 0 {
        let cell = this.Cell(zone, item.pos);
        if IsDefined(cell) && !cell.IsFilled() {
          this.Put(cell, item);
        }
      }
    }
    for item in items {
      if (contItems || Equals(item.section, zone)) && item.pos < 0 {
        this.Put(this.FirstEmpty(zone), item);
      }
    }
  }

  private func Put(cell: ref<VantorelInventoryCell>, item: ref<VantorelUiItem>) {
    if IsDefined(cell) && IsDefined(item) {
      cell.item = item;
    }
  }

  // A cell whose item changed asks for the item record's icon.
  private func Draw(cell: ref<VantorelInventoryCell>) {
    if !cell.Show(cell.item) {
      return;
    }
    let icon = TweakDBInterface.GetString(TDBID.Append(TDBID.Create(cell.item.tdb), ".iconPath"), "");
    if !Equals(icon, "") {
      InkImageUtils.RequestSetImage(this, cell.icon, "UIIcon." + icon, n"OnIconLoaded");
    }
  }

  protected cb func OnIconLoaded(data: ref<iconAtlasCallbackData>) {
    let image = data.targetWidget;
    for cell in this.cells {
      if cell.icon == image && Equals(data.loadResult, inkIconResult.Success) {
        cell.iconEvents = 0;
        ArrayPush(this.measuring, cell);
      }
    }
  }

  // Each input event measures at most ten loaded icons, each on the second event after its load,
  // when the layout has its size.
  private func MeasureIcons() {
    let budget = 10;
    let waiting: array<ref<VantorelInventoryCell>>;
    for cell in this.measuring {
      if cell.iconEvents >= 0 {
        cell.iconEvents += 1;
        if cell.iconEvents >= 2 && budget > 0 {
          cell.FitIcon(cell.icon.GetDesiredSize());
          budget -= 1;
        } else {
          ArrayPush(waiting, cell);
        }
      }
    }
    this.measuring = waiting;
  }

  public func Cell(zone: String, index: Int32) -> ref<VantorelInventoryCell> {
    for cell in this.cells {
      if cell.index == index && Equals(cell.zone, zone) {
        return cell;
      }
    }
    return null;
  }

  private func BodyCell(key: String) -> ref<VantorelInventoryCell> {
    for cell in this.cells {
      if Equals(cell.zone, "body") && Equals(cell.key, key) {
        return cell;
      }
    }
    return null;
  }

  private func FirstEmpty(zone: String) -> ref<VantorelInventoryCell> {
    for cell in this.cells {
      if Equals(cell.zone, zone) && !cell.IsFilled() {
        return cell;
      }
    }
    return null;
  }

  private func Stack(items: array<ref<VantorelUiItem>>, uid: Int32) -> ref<VantorelUiItem> {
    for item in items {
      if uid != 0 && item.uid == uid {
        return item;
      }
    }
    return null;
  }

  private func CellAt(point: Vector2) -> ref<VantorelInventoryCell> {
    for cell in this.cells {
      if cell.Contains(point) {
        return cell;
      }
    }
    return null;
  }

  protected cb func OnPointerPress(evt: ref<inkPointerEvent>) -> Bool {
    this.MeasureIcons();
    let point = this.ToStage(evt.GetScreenSpacePosition());
    if this.card.Covers(point) {
      return false;
    }
    let cell = this.CellAt(point);
    if evt.IsAction(n"mouse_right") {
      if IsDefined(cell) && cell.IsFilled() {
        this.Drop();
        this.card.Show(cell.item, Equals(cell.zone, "cont"));
      }
      return true;
    }
    if !evt.IsAction(n"click") {
      return false;
    }
    this.pressed = true;
    this.card.Hide();
    if !IsDefined(this.held) && !IsDefined(cell) && VantorelInventoryMenu.OnFigure(point) {
      this.turning = true;
      this.turnAt = evt.GetScreenSpacePosition().X;
      return true;
    }
    if IsDefined(this.held) || !IsDefined(cell) || !cell.IsFilled() {
      return true;
    }
    if this.shift {
      this.Split(cell);
      this.pressed = false;
      return true;
    }
    this.PickUp(cell, point);
    return true;
  }

  // The zone over the host's figure, on the stage.
  private static func OnFigure(point: Vector2) -> Bool {
    return point.X >= 1386.0 && point.X < 2456.0 && point.Y >= 300.0 && point.Y < 1620.0;
  }

  protected cb func OnPointerMove(evt: ref<inkPointerEvent>) -> Bool {
    this.MeasureIcons();
    let screen = evt.GetScreenSpacePosition();
    if this.turning {
      this.system.screens.RotateFigure(screen.X - this.turnAt);
      this.turnAt = screen.X;
      return true;
    }
    let point = this.ToStage(screen);
    if IsDefined(this.held) {
      this.layout.FollowPointer(point);
      let dx = point.X - this.pressAt.X;
      let dy = point.Y - this.pressAt.Y;
      if this.pressed && dx * dx + dy * dy > 64.0 {
        this.dragging = true;
      }
    }
    return false;
  }

  // A drag drops where it is let go; a click places on the next cell clicked after the pick-up.
  protected cb func OnPointerRelease(evt: ref<inkPointerEvent>) -> Bool {
    this.MeasureIcons();
    if !evt.IsAction(n"click") || !this.pressed {
      return false;
    }
    this.pressed = false;
    this.turning = false;
    let held = this.held;
    if !IsDefined(held) {
      return true;
    }
    let cell = this.CellAt(this.ToStage(evt.GetScreenSpacePosition()));
    if this.dragging || cell != held {
      this.PlaceOn(cell);
    }
    return true;
  }

  private func PickUp(cell: ref<VantorelInventoryCell>, point: Vector2) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    this.held = cell;
    this.pressAt = point;
    this.dragging = false;
    this.layout.ShowHeld(cell.item, point);
    for target in this.cells {
      if target != cell {
        target.Tint(Equals(this.Refusal(system, target), ""));
      }
    }
  }

  private func Refusal(system: ref<VantorelServerInventory>, target: ref<VantorelInventoryCell>) -> String {
    let held = this.held;
    return VantorelInventoryRules.Refusal(system, held.item, held.zone, held.index, target.zone, target.index, target.key);
  }

  // One request for a permitted target; the reason in the status line for any other.
  private func PlaceOn(target: ref<VantorelInventoryCell>) {
    let system = this.system;
    let held = this.held;
    this.Drop();
    if !IsDefined(system) || !IsDefined(target) || target == held {
      return;
    }
    this.held = held;
    let reason = this.Refusal(system, target);
    this.held = null;
    if !Equals(reason, "") {
      this.ShowStatus(reason);
      return;
    }
    system.SendRaw(VantorelInventoryRules.Request(system, this.tab, held.item, held.zone, held.index, target.zone, target.index, target.key));
  }

  // Nothing held any more: the tints and the held bar go.
  private func Drop() {
    this.held = null;
    this.dragging = false;
    for cell in this.cells {
      cell.Untint();
    }
    this.layout.ShowHeld(null, new Vector2(0.0, 0.0));
  }

  private func Split(cell: ref<VantorelInventoryCell>) {
    let system = this.system;
    let item = cell.item;
    if !IsDefined(system) {
      return;
    }
    if item.qty < 2 {
      this.ShowStatus("Нечего разделять");
      return;
    }
    let half = IntToString(item.qty / 2);
    if Equals(cell.zone, "cont") {
      system.SendRaw("INV|MOVE|" + IntToString(item.uid) + "|" + VantorelInventoryRules.ContainerKey(system, this.tab) + "|pockets|" + half + "|-1");
      return;
    }
    system.SendRaw("INV|SPLIT|" + IntToString(item.uid) + "|" + half);
  }

  // A button of the card.
  public func CardAction(item: ref<VantorelUiItem>, action: CName) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    let uid = IntToString(item.uid);
    let whole = IntToString(item.qty);
    let container = VantorelInventoryRules.ContainerKey(system, this.tab);
    switch action {
      case n"take":
        system.SendRaw("INV|MOVE|" + uid + "|" + container + "|pockets|0|-1");
        break;
      case n"takehalf":
        system.SendRaw("INV|MOVE|" + uid + "|" + container + "|pockets|" + IntToString(Max(1, item.qty / 2)) + "|-1");
        break;
      case n"use":
        system.SendRaw("INV|USE|" + uid);
        break;
      case n"unequip":
        system.SendRaw("INV|UNEQUIP|" + uid);
        break;
      case n"equip":
        this.Equip(system, item);
        break;
      case n"split":
        if item.qty < 2 {
          this.ShowStatus("Нечего разделять");
        } else {
          system.SendRaw("INV|SPLIT|" + uid + "|" + IntToString(item.qty / 2));
        }
        break;
      case n"give":
        system.SendRaw("INV|GIVE|" + uid + "|" + whole + "|near");
        break;
      case n"drop":
        system.SendRaw("INV|MOVE|" + uid + "|" + item.section + "|ground|" + whole + "|-1");
        break;
    }
    this.card.Hide();
  }

  // A weapon takes the first empty weapon quick slot; a backpack its slot; clothing its area.
  private func Equip(system: ref<VantorelServerInventory>, item: ref<VantorelUiItem>) {
    let key = VantorelInventoryRules.IsBackpack(item.tdb) ? "Backpack:0" : VantorelInventoryRules.AreaKey(item.tdb);
    if VantorelInventoryRules.IsWeapon(item.tdb) {
      key = "Weapon:0";
      let slot = 2;
      while slot >= 0 {
        if slot >= ArraySize(system.quick) || system.quick[slot] == 0 {
          key = "Weapon:" + IntToString(slot);
        }
        slot -= 1;
      }
    }
    if Equals(key, "") {
      this.ShowStatus("Этот предмет нельзя надеть");
      return;
    }
    system.SendRaw("INV|EQUIP|" + IntToString(item.uid) + "|" + key);
  }

  // A tab button: the server opens that container and answers with CONT.
  public func OpenTab(tab: String) {
    let system = this.system;
    this.tab = tab;
    if IsDefined(system) {
      system.SendRaw("INV|OPEN|" + (Equals(tab, "player") ? "player:near" : tab));
      this.layout.Refresh(system, tab);
    }
  }

  // A message for the player in the menu's status line.
  public func ShowStatus(text: String) {
    this.layout.status.SetText(text);
  }
}
