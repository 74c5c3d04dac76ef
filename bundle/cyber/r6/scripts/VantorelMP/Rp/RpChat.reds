module Vantorel.Rp

import Vantorel.Characters.CCStyle
import Vantorel.World.MapUi

// The open ink chat box, a popup over the game that takes the cursor without stopping it: the
// tabs, the search, the history rows (a click on one answers it), the reply preview, the input and
// the emoticons. Sending and closing are the RP system's; on hiding the box tells it.
public class VantorelRpChat extends InGamePopup {
  private let system: wref<VantorelRpSystem>;
  private let hud: wref<VantorelChatHud>;
  private let staff: Bool;
  private let replyId: Int32;
  private let tabs: array<ref<inkCanvas>>;
  private let search: ref<HubTextInput>;
  private let input: ref<HubTextInput>;
  private let history: ref<inkVerticalPanel>;
  private let hint: ref<inkText>;
  private let replyPanel: ref<inkCanvas>;
  private let replyText: ref<inkText>;
  private let emoticons: ref<inkCanvas>;
  // The callbacks' targets live as long as the box; the rows' as long as their rows.
  private let targets: array<ref<VantorelRpChatTarget>>;
  private let rowTargets: array<ref<VantorelRpChatTarget>>;

  public static func Create(system: ref<VantorelRpSystem>, hud: ref<VantorelChatHud>, staff: Bool) -> ref<VantorelRpChat> {
    let chat = new VantorelRpChat();
    chat.system = system;
    chat.hud = hud;
    chat.staff = staff;
    chat.Build();
    return chat;
  }

  public static func BoxHeight() -> Float {
    return 720.0;
  }

  public static func BoxBottom() -> Float {
    return 440.0;
  }

  public func UseCursor() -> Bool {
    return true;
  }

  public func IsBlocking() -> Bool {
    return false;
  }

  public func UseVignette() -> Bool {
    return false;
  }

  public func GetInputContext() -> CName {
    return n"ModalPopup";
  }

  public func UseTimeDilation() -> Bool {
    return false;
  }

  public func UseBackgroundBlur() -> Bool {
    return false;
  }

  // The server line id the typed text answers; 0 for none.
  public func GetReplyId() -> Int32 {
    return this.replyId;
  }

  public func GetText() -> String {
    return this.input.GetText();
  }

  public func ClearText() {
    this.input.SetText("");
  }

  // The search as typed goes to the history's filter.
  public func Poll() {
    let hud = this.hud;
    if IsDefined(hud) {
      hud.SetSearch(this.search.GetText());
    }
  }

  // The rows on screen, the tabs' looks and the hint, from the history's view.
  public func Rebuild() {
    let hud = this.hud;
    if !IsDefined(hud) {
      return;
    }
    let lines = hud.Visible(VantorelChat.BoxLines());
    let rows = VantorelChatHud.Fill(this.history, lines);
    ArrayClear(this.rowTargets);
    let i = 0;
    while i < ArraySize(rows) {
      if lines[i].id > 0 {
        rows[i].SetInteractive(true);
        let target = VantorelRpChatTarget.Create(this, n"row", i, lines[i], rows[i]);
        rows[i].RegisterToCallback(n"OnRelease", target, n"OnClick");
        rows[i].RegisterToCallback(n"OnHoverOver", target, n"OnHoverOver");
        rows[i].RegisterToCallback(n"OnHoverOut", target, n"OnHoverOut");
        ArrayPush(this.rowTargets, target);
      }
      i += 1;
    }
    this.ShowTabs(hud.GetTab());
    let scroll = hud.GetScroll();
    this.hint.SetText(scroll > 0 ? "ИСТОРИЯ  -" + IntToString(scroll) + "   PGDN" : "PGUP / PGDN   КЛИК ПО СТРОКЕ: ОТВЕТИТЬ");
  }

  // What a click on one of the box's parts does; the input then takes the keys again.
  public func OnClicked(part: CName, index: Int32, line: ref<VantorelChatLine>) {
    this.PlaySound(n"Button", n"OnPress");
    let hud = this.hud;
    switch part {
      case n"tab":
        if IsDefined(hud) {
          hud.SetTab(index);
        }
        break;
      case n"row":
        this.Answer(line);
        break;
      case n"replycancel":
        this.Answer(null);
        break;
      case n"emotoggle":
        this.emoticons.SetVisible(!this.emoticons.IsVisible());
        break;
      case n"emo":
        this.AddEmoticon(VantorelChat.Emoticons()[index]);
        break;
    }
  }

  // The quote shows at most 80 characters: 77 and "..." for a longer one.
  public static func Quote(text: String) -> String {
    if MapUi.Characters(text) <= 80 {
      return text;
    }
    return MapUi.Cut(text, 77) + "...";
  }

  protected cb func OnDetach() {
    let system = this.system;
    if IsDefined(system) {
      system.OnChatClosed(this);
    }
  }

  private func Answer(line: ref<VantorelChatLine>) {
    this.replyId = IsDefined(line) ? line.id : 0;
    this.replyPanel.SetVisible(IsDefined(line));
    if IsDefined(line) {
      this.replyText.SetText("↳ ОТВЕТ: " + VantorelRpChat.Quote(line.quote));
    }
  }

  // After a space when there is text already; never past the input's length.
  private func AddEmoticon(emoticon: String) {
    let text = this.input.GetText();
    let joined = StrLen(text) > 0 ? text + " " + emoticon : emoticon;
    if MapUi.Characters(joined) <= VantorelChat.MaxLength() {
      this.input.SetText(joined);
    }
  }

  private func ShowTabs(active: Int32) {
    let i = 0;
    while i < ArraySize(this.tabs) {
      let tab = this.tabs[i];
      let accent = i == 3 ? CCStyle.Cyan() : CCStyle.Red();
      tab.GetWidgetByIndex(0).SetVisible(i == active);
      tab.GetWidgetByIndex(1).SetTintColor(i == active ? CCStyle.Ink() : accent);
      i += 1;
    }
  }

  private func Build() {
    let screen = this.GetRootCompoundWidget();
    let box = VantorelChatHud.BottomLeft(screen, n"chatbox", VantorelRpChat.BoxBottom(), VantorelRpChat.BoxHeight());
    CCStyle.Cell(box, n"cell_bg", CCStyle.Ink(), 0.78);
    CCStyle.Cell(box, n"cell_fg", CCStyle.Red(), 0.5);
    CCStyle.Place(CCStyle.Rect(box, CCStyle.Red(), 1.0), 0.0, 0.0, 4.0, VantorelRpChat.BoxHeight());
    let labels = ["Все", "IC", "OOC", "Админ"];
    let count = this.staff ? 4 : 3;
    let i = 0;
    while i < count {
      this.AddTab(box, i, labels[i]);
      i += 1;
    }
    this.search = CCStyle.Input(box, n"search", "Поиск по истории", 40, 420.0);
    CCStyle.Place(this.search.GetRootWidget(), VantorelChatHud.Width() - 444.0, 14.0, 420.0, 44.0);
    CCStyle.Place(CCStyle.Rect(box, CCStyle.Red(), 0.6), 24.0, 70.0, VantorelChatHud.Width() - 48.0, 2.0);
    this.history = VantorelChatHud.History(box, 24.0, 50.0);
    this.hint = CCStyle.Text(box, "", 22, CCStyle.Grey(), n"Medium");
    this.hint.SetName(n"hint");
    this.hint.SetHorizontalAlignment(textHorizontalAlignment.Right);
    CCStyle.Place(this.hint, VantorelChatHud.Width() - 824.0, VantorelRpChat.BoxHeight() - 40.0, 800.0, 30.0);
    this.BuildReply(screen);
    this.BuildInput(screen);
    this.BuildEmoticons(screen);
  }

  private func AddTab(box: ref<inkCanvas>, index: Int32, label: String) {
    let tab = UiStyle.Canvas(box, 24.0 + 180.0 * Cast<Float>(index), 14.0, 170.0, 44.0);
    tab.SetName(StringToName("tab" + IntToString(index)));
    tab.SetInteractive(true);
    let fill = CCStyle.Rect(tab, index == 3 ? CCStyle.Cyan() : CCStyle.Red(), 1.0);
    fill.SetAnchor(inkEAnchor.Fill);
    let text = UiStyle.Text(tab, label, 26, CCStyle.Red(), n"Semi-Bold");
    text.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(text, 0.0, 0.0, 170.0, 44.0);
    ArrayPush(this.tabs, tab);
    this.Listen(tab, n"tab", index);
  }

  private func BuildReply(screen: ref<inkCompoundWidget>) {
    this.replyPanel = VantorelChatHud.BottomLeft(screen, n"replycancel", 382.0, 50.0);
    this.replyPanel.SetInteractive(true);
    this.replyPanel.SetVisible(false);
    CCStyle.Cell(this.replyPanel, n"cell_bg", CCStyle.Ink(), 0.78);
    CCStyle.Place(CCStyle.Rect(this.replyPanel, CCStyle.Cyan(), 1.0), 0.0, 0.0, 4.0, 50.0);
    this.replyText = CCStyle.Text(this.replyPanel, "", 24, CCStyle.Cyan(), n"Medium");
    this.replyText.SetName(n"replyquote");
    CCStyle.Place(this.replyText, 20.0, 0.0, VantorelChatHud.Width() - 220.0, 50.0);
    let cancel = CCStyle.Text(this.replyPanel, "ОТМЕНА  X", 24, CCStyle.Red(), n"Semi-Bold");
    cancel.SetHorizontalAlignment(textHorizontalAlignment.Right);
    CCStyle.Place(cancel, VantorelChatHud.Width() - 200.0, 0.0, 180.0, 50.0);
    this.Listen(this.replyPanel, n"replycancel", 0);
  }

  private func BuildInput(screen: ref<inkCompoundWidget>) {
    let panel = VantorelChatHud.BottomLeft(screen, n"inputpanel", VantorelChatHud.InputBottom(), 52.0);
    CCStyle.Cell(panel, n"cell_bg", CCStyle.Ink(), 0.85);
    this.input = CCStyle.Input(panel, n"input", "Сообщение или /команда, /help", VantorelChat.MaxLength(), 1360.0);
    CCStyle.Place(this.input.GetRootWidget(), 16.0, 0.0, 1360.0, 52.0);
    let toggle = UiStyle.Canvas(panel, VantorelChatHud.Width() - 84.0, 0.0, 84.0, 52.0);
    toggle.SetName(n"emotoggle");
    toggle.SetInteractive(true);
    CCStyle.Cell(toggle, n"cell_fg", CCStyle.Cyan(), 0.9);
    let face = CCStyle.Text(toggle, ":)", 30, CCStyle.Cyan(), n"Semi-Bold");
    face.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(face, 0.0, 0.0, 84.0, 52.0);
    this.Listen(toggle, n"emotoggle", 0);
  }

  // Four columns of 100 and three rows of 64, right of the box.
  private func BuildEmoticons(screen: ref<inkCompoundWidget>) {
    this.emoticons = VantorelChatHud.BottomLeft(screen, n"emoticons", VantorelChatHud.InputBottom(), 212.0);
    this.emoticons.SetMargin(new inkMargin(VantorelChatHud.Left() + VantorelChatHud.Width() + 20.0, 0.0, 0.0, VantorelChatHud.InputBottom()));
    this.emoticons.SetSize(new Vector2(420.0, 212.0));
    this.emoticons.SetVisible(false);
    CCStyle.Cell(this.emoticons, n"cell_bg", CCStyle.Ink(), 0.85);
    let faces = VantorelChat.Emoticons();
    let i = 0;
    while i < ArraySize(faces) {
      let cell = UiStyle.Canvas(this.emoticons, 10.0 + 100.0 * Cast<Float>(i % 4), 10.0 + 64.0 * Cast<Float>(i / 4), 100.0, 64.0);
      cell.SetName(StringToName("emo" + IntToString(i)));
      cell.SetInteractive(true);
      let face = CCStyle.Text(cell, faces[i], 30, CCStyle.White(), n"Semi-Bold");
      face.SetHorizontalAlignment(textHorizontalAlignment.Center);
      CCStyle.Place(face, 0.0, 0.0, 100.0, 64.0);
      this.Listen(cell, n"emo", i);
      i += 1;
    }
  }

  private func Listen(widget: ref<inkWidget>, part: CName, index: Int32) {
    let target = VantorelRpChatTarget.Create(this, part, index, null, widget);
    widget.RegisterToCallback(n"OnRelease", target, n"OnClick");
    ArrayPush(this.targets, target);
  }
}

// One clickable part of the box: a tab, a row, the reply preview, the emoticon toggle or an
// emoticon, with its place and, for a row, its line. A hovered row slides to the right.
public class VantorelRpChatTarget extends IScriptable {
  private let chat: wref<VantorelRpChat>;
  private let part: CName;
  private let index: Int32;
  private let line: ref<VantorelChatLine>;
  private let widget: wref<inkWidget>;

  public static func Create(chat: ref<VantorelRpChat>, part: CName, index: Int32, line: ref<VantorelChatLine>, widget: ref<inkWidget>) -> ref<VantorelRpChatTarget> {
    let target = new VantorelRpChatTarget();
    target.chat = chat;
    target.part = part;
    target.index = index;
    target.line = line;
    target.widget = widget;
    return target;
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let chat = this.chat;
    if IsDefined(chat) && evt.IsAction(n"click") {
      chat.OnClicked(this.part, this.index, this.line);
    }
    return true;
  }

  protected cb func OnHoverOver(evt: ref<inkPointerEvent>) -> Bool {
    this.Slide(8.0);
    return true;
  }

  protected cb func OnHoverOut(evt: ref<inkPointerEvent>) -> Bool {
    this.Slide(0.0);
    return true;
  }

  private func Slide(x: Float) {
    let widget = this.widget;
    if IsDefined(widget) {
      widget.SetTranslation(new Vector2(x, 0.0));
    }
  }
}
