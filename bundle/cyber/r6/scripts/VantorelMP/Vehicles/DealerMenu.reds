module Vantorel.Vehicles

// The ink dealer, for when the page is not ready: the catalog by category or by a search of the
// names, in pages of 12, the chosen model's card, and the mouse turning and zooming the preview.
public class VantorelDealerMenu extends IScriptable {
  private let showroom: wref<VantorelShowroom>;
  private let popup: ref<VantorelDealerMenuPopup>;
  public let category: String;
  public let search: String;
  public let page: Int32;
  public let chosen: ref<VantorelDealerCar>;
  public let color: String;
  // The left button went down over the free middle: the mouse turns the car until it is let go.
  private let turning: Bool;

  public static func PageSize() -> Int32 {
    return 12;
  }

  // The filled segments of a bar of 20 for a rating of 0 to 1.
  public static func Segments(rating: Float) -> Int32 {
    return Max(0, Min(20, RoundF(rating * 20.0)));
  }

  public static func Open(showroom: ref<VantorelShowroom>) -> ref<VantorelDealerMenu> {
    let menu = new VantorelDealerMenu();
    menu.showroom = showroom;
    let categories = VantorelDealerCategories.Of(menu.Catalog());
    menu.ShowCategory(ArraySize(categories) > 0 ? categories[0] : "");
    let game = showroom.GetGame();
    let callbacks = GameInstance.GetCallbackSystem(game);
    callbacks.RegisterCallback(n"Input/Axis", menu, n"OnAxis");
    callbacks.RegisterCallback(n"Input/Key", menu, n"OnKey");
    menu.popup = VantorelDealerMenuPopup.Create(menu);
    GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(menu.popup));
    return menu;
  }

  // Taken down by the showroom; the popup goes and the mouse is let alone.
  public func Close() {
    let showroom = this.showroom;
    if IsDefined(showroom) {
      let callbacks = GameInstance.GetCallbackSystem(showroom.GetGame());
      callbacks.UnregisterCallback(n"Input/Axis", this);
      callbacks.UnregisterCallback(n"Input/Key", this);
    }
    this.showroom = null;
    if IsDefined(this.popup) {
      this.popup.Dismiss();
    }
  }

  // The popup left the screen: the visit ends with it.
  public func OnClosed() {
    let showroom = this.showroom;
    this.Close();
    if IsDefined(showroom) {
      showroom.OnInkClosed(this);
    }
  }

  public func Catalog() -> array<ref<VantorelDealerCar>> {
    let showroom = this.showroom;
    let none: array<ref<VantorelDealerCar>>;
    return IsDefined(showroom) ? showroom.Catalog() : none;
  }

  public func Wallet(out cash: Int64, out bank: Int64) {
    let showroom = this.showroom;
    if IsDefined(showroom) {
      showroom.Wallet(cash, bank);
    }
  }

  // With a search, every car whose name holds it; else the category's cars.
  public func Listed() -> array<ref<VantorelDealerCar>> {
    let listed: array<ref<VantorelDealerCar>>;
    let needle = StrLower(this.search);
    for car in this.Catalog() {
      let shown = StrLen(needle) > 0 ? StrContains(StrLower(car.name), needle) : Equals(car.category, this.category);
      if shown {
        ArrayPush(listed, car);
      }
    }
    return listed;
  }

  public func PageCount() -> Int32 {
    return Max(1, (ArraySize(this.Listed()) + VantorelDealerMenu.PageSize() - 1) / VantorelDealerMenu.PageSize());
  }

  public func PageRows() -> array<ref<VantorelDealerCar>> {
    let listed = this.Listed();
    let rows: array<ref<VantorelDealerCar>>;
    let i = this.page * VantorelDealerMenu.PageSize();
    while i < ArraySize(listed) && ArraySize(rows) < VantorelDealerMenu.PageSize() {
      ArrayPush(rows, listed[i]);
      i += 1;
    }
    return rows;
  }

  public func ShowCategory(key: String) {
    this.category = key;
    this.search = "";
    this.page = 0;
    this.ChooseFirst();
  }

  public func Find(text: String) {
    this.search = StrLen(text) > 40 ? StrLeft(text, 40) : text;
    this.page = 0;
    this.ChooseFirst();
  }

  public func Flip(step: Int32) {
    this.page = Max(0, Min(this.PageCount() - 1, this.page + step));
    this.Refresh();
  }

  // The popup's buttons and rows by their actions.
  public func Pick(action: String) {
    let showroom = this.showroom;
    if !IsDefined(showroom) {
      return;
    }
    if StrBeginsWith(action, "cat:") {
      this.ShowCategory(VantorelDealerMenu.Argument(action));
    } else if StrBeginsWith(action, "row:") {
      let rows = this.PageRows();
      let index = StringToInt(VantorelDealerMenu.Argument(action));
      if index >= 0 && index < ArraySize(rows) {
        this.Choose(rows[index]);
      }
    } else if StrBeginsWith(action, "color:") {
      this.ToggleColor(StringToInt(VantorelDealerMenu.Argument(action)));
    } else if Equals(action, "prev") || Equals(action, "next") {
      this.Flip(Equals(action, "next") ? 1 : -1);
    } else if Equals(action, "find") {
      this.Find(this.popup.SearchText());
    } else if (Equals(action, "cash") || Equals(action, "bank")) && IsDefined(this.chosen) {
      showroom.Buy(this.chosen.record, action, this.color);
    } else if Equals(action, "test") && IsDefined(this.chosen) {
      showroom.TestDrive(this.chosen.record);
    } else if Equals(action, "exit") {
      this.OnClosed();
    }
  }

  // The left button went down over the free middle.
  public func StartTurning() {
    let showroom = this.showroom;
    this.turning = true;
    if IsDefined(showroom) {
      showroom.Hold(true);
    }
  }

  // What follows the action's ":".
  private static func Argument(action: String) -> String {
    let colon = StrFindFirst(action, ":");
    return StrMid(action, colon + 1, StrLen(action) - colon - 1);
  }

  private func ToggleColor(index: Int32) {
    let colors = VantorelCarPaint.Colors();
    if index < 0 || index >= ArraySize(colors) || !IsDefined(this.chosen) {
      return;
    }
    this.color = Equals(this.color, colors[index]) ? "" : colors[index];
    this.showroom.Choose(this.chosen.record, this.color);
    this.Refresh();
  }

  private func ChooseFirst() {
    let rows = this.PageRows();
    if ArraySize(rows) > 0 {
      this.Choose(rows[0]);
      return;
    }
    this.Refresh();
  }

  private func Choose(car: ref<VantorelDealerCar>) {
    this.chosen = car;
    this.color = "";
    let showroom = this.showroom;
    if IsDefined(showroom) {
      showroom.Choose(car.record, "");
    }
    this.Refresh();
  }

  private func Refresh() {
    if IsDefined(this.popup) {
      this.popup.Refresh();
    }
  }

  private cb func OnKey(evt: ref<KeyInputEvent>) {
    let showroom = this.showroom;
    if !IsDefined(showroom) || !Equals(evt.GetAction(), EInputAction.IACT_Press) && !Equals(evt.GetKey(), EInputKey.IK_LeftMouse) {
      return;
    }
    let key = evt.GetKey();
    if Equals(key, EInputKey.IK_LeftMouse) && Equals(evt.GetAction(), EInputAction.IACT_Release) && this.turning {
      this.turning = false;
      showroom.Hold(false);
    } else if Equals(key, EInputKey.IK_MouseWheelUp) {
      showroom.Zoom(-0.6);
    } else if Equals(key, EInputKey.IK_MouseWheelDown) {
      showroom.Zoom(0.6);
    }
  }

  private cb func OnAxis(evt: ref<AxisInputEvent>) {
    let showroom = this.showroom;
    if this.turning && Equals(evt.GetKey(), EInputKey.IK_MouseX) && IsDefined(showroom) {
      showroom.Turn(evt.GetValue() * 0.6);
    }
  }
}
