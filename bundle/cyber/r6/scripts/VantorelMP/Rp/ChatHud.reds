module Vantorel.Rp

import Vantorel.Characters.CCStyle
import Vantorel.World.VantorelNumbers

// The chat history with its passive HUD log and the speech bubbles. The lines come from the RP
// core; the log on the HUD layer fades out 15 s after the last activity, and while the box is
// open it draws the history instead. Only the rows on screen are ever built, and only when
// something changed; while the page draws the chat nothing here is rebuilt.
public class VantorelChatHud {
  private let game: GameInstance;
  // Oldest first.
  private let lines: array<ref<VantorelChatLine>>;
  private let bubbles: array<ref<VantorelChatBubble>>;
  private let root: ref<inkCanvas>;
  private let bubbleLayer: ref<inkCanvas>;
  private let log: ref<inkCanvas>;
  private let logList: ref<inkVerticalPanel>;
  private let box: wref<VantorelRpChat>;
  private let web: wref<VantorelHudWeb>;
  // Passing lines skipped from the newest end.
  private let scroll: Int32;
  // 0 all, 1 IC, 2 OOC, 3 ADMIN.
  private let tab: Int32;
  // Lower case.
  private let search: String;
  private let lastActivity: Float;
  private let dirty: Bool;
  private let traces: Int32;
  // What the log was last given.
  private let logOpacity: Float;
  private let logVisible: Bool;

  public static func Create(game: GameInstance) -> ref<VantorelChatHud> {
    let hud = new VantorelChatHud();
    hud.game = game;
    hud.lastActivity = -100.0;
    // Never given yet.
    hud.logOpacity = -1.0;
    return hud;
  }

  public static func Left() -> Float {
    return 60.0;
  }

  public static func Width() -> Float {
    return 1500.0;
  }

  public static func InputBottom() -> Float {
    return 300.0;
  }

  public static func LogBottom() -> Float {
    return 390.0;
  }

  // Arms the log's timer.
  public func Start() {
    VantorelChatTick.After(this);
  }

  public func SetWeb(web: ref<VantorelHudWeb>) {
    this.web = web;
  }

  public func GetLines() -> array<ref<VantorelChatLine>> {
    return this.lines;
  }

  // One "CHAT|" text. A record short of its fields is dropped whole.
  public func OnChat(packet: String) {
    let fields = StrSplit(packet, "|");
    if ArraySize(fields) < VantorelChatLine.FieldCount() {
      this.Trace("chat packet dropped, fields " + IntToString(ArraySize(fields)));
      return;
    }
    let line = VantorelChatLine.FromFields(fields);
    this.Push(line);
    let web = this.web;
    let toPage = IsDefined(web) && web.Linked();
    if this.traces < VantorelChatHud.TraceCap() {
      this.Trace("chat line " + NameToString(line.channel) + " #" + IntToString(line.id) + ", body " + IntToString(StrLen(line.body))
        + " bytes, to the page " + (toPage ? "yes" : "no, ink"));
    }
    if line.ping {
      GameInstance.GetAudioSystem(this.game).Play(n"ui_menu_onpress");
    }
    if StrLen(fields[9]) > 0 {
      let at = new Vector4(VantorelNumbers.Finite(fields[4]), VantorelNumbers.Finite(fields[5]), VantorelNumbers.Finite(fields[6]), 1.0);
      this.AddBubble(fields[3], at, fields[9], line.channel);
    }
  }

  // A line made on the client (server messages, announcements).
  public func AddLine(text: String, channel: CName) {
    this.Push(VantorelChatLine.Local(text, channel));
  }

  // The rows to show, oldest first: the newest passing lines after skipping the scrolled ones.
  public func Visible(count: Int32) -> array<ref<VantorelChatLine>> {
    let picked: array<ref<VantorelChatLine>>;
    let skipped = 0;
    let i = ArraySize(this.lines) - 1;
    while i >= 0 && ArraySize(picked) < count {
      let line = this.lines[i];
      if this.Passes(line) {
        if skipped < this.scroll {
          skipped += 1;
        } else {
          ArrayInsert(picked, 0, line);
        }
      }
      i -= 1;
    }
    return picked;
  }

  // Back (positive) or forward. A move back that would leave less than a screen of rows does
  // not happen; forward stops at the newest line.
  public func Scroll(delta: Int32) {
    let target = Max(0, this.scroll + delta);
    if delta > 0 && this.PassingCount() - target < this.ScreenRows() {
      return;
    }
    if target != this.scroll {
      this.scroll = target;
      this.dirty = true;
    }
  }

  public func GetScroll() -> Int32 {
    return this.scroll;
  }

  public func GetTab() -> Int32 {
    return this.tab;
  }

  public func SetTab(tab: Int32) {
    this.tab = tab;
    this.scroll = 0;
    this.dirty = true;
  }

  // The search as typed; only a new one moves the view back to the newest line.
  public func SetSearch(text: String) {
    let lowered = StrLower(text);
    if Equals(lowered, this.search) {
      return;
    }
    this.search = lowered;
    this.scroll = 0;
    this.dirty = true;
  }

  // The open box, or none once it closed: closing forgets its tab, search and scroll.
  public func SetBox(box: ref<VantorelRpChat>) {
    this.box = box;
    if !IsDefined(box) {
      this.tab = 0;
      this.search = "";
      this.scroll = 0;
    }
    this.dirty = true;
  }

  public func ClearBubbles() {
    for bubble in this.bubbles {
      this.bubbleLayer.RemoveChild(bubble.widget);
    }
    ArrayClear(this.bubbles);
  }

  public func MarkDirty() {
    this.dirty = true;
  }

  public func Tick() {
    if !IsDefined(this.root) && !this.MakeWidgets() {
      return;
    }
    let now = VantorelRpScreen.Now(this.game);
    let box = this.box;
    if IsDefined(box) {
      this.lastActivity = now;
      box.Poll();
    }
    let onPage = this.PageDrawsChat();
    if this.dirty && !onPage {
      this.dirty = false;
      if IsDefined(box) {
        box.Rebuild();
      } else {
        this.RebuildLog();
      }
      this.MarkDrawn();
    }
    let opacity = ClampF(1.0 - (now - this.lastActivity - VantorelChat.FadeDelay()) / VantorelChat.FadeTime(), 0.0, 1.0);
    let visible = !IsDefined(box) && !onPage && opacity > 0.01 && ArraySize(this.lines) > 0;
    if opacity != this.logOpacity || visible != this.logVisible {
      this.logOpacity = opacity;
      this.logVisible = visible;
      this.log.SetOpacity(opacity);
      this.log.SetVisible(visible);
    }
    this.UpdateBubbles(now);
  }

  private func Push(line: ref<VantorelChatLine>) {
    line.fresh = true;
    line.time = VantorelHudWeb.Clock(this.game);
    ArrayPush(this.lines, line);
    while ArraySize(this.lines) > VantorelChat.HistorySize() {
      ArrayErase(this.lines, 0);
    }
    // The rows on screen stay where they were.
    if this.scroll > 0 && this.Passes(line) {
      this.scroll += 1;
    }
    this.lastActivity = VantorelRpScreen.Now(this.game);
    this.dirty = true;
    let web = this.web;
    if IsDefined(web) {
      web.OnLine(line);
    }
  }

  // Without a box every line passes; with one, the tab's lines that contain the search.
  private func Passes(line: ref<VantorelChatLine>) -> Bool {
    if !IsDefined(this.box) {
      return true;
    }
    if this.tab > 0 && VantorelChat.Tab(line.channel) != this.tab {
      return false;
    }
    return StrLen(this.search) == 0 || StrContains(StrLower(line.text), this.search);
  }

  private func PassingCount() -> Int32 {
    let count = 0;
    for line in this.lines {
      if this.Passes(line) {
        count += 1;
      }
    }
    return count;
  }

  private func ScreenRows() -> Int32 {
    return IsDefined(this.box) ? VantorelChat.BoxLines() : VantorelChat.HudLines();
  }

  // The page holds the HUD, also through a menu and the second after it.
  private func PageDrawsChat() -> Bool {
    let web = this.web;
    return IsDefined(web) && !web.InkFallback();
  }

  // The trailing run of fresh lines has been drawn now.
  private func MarkDrawn() {
    let i = ArraySize(this.lines) - 1;
    while i >= 0 && this.lines[i].fresh {
      this.lines[i].fresh = false;
      i -= 1;
    }
  }

  // Made once, on the first tick that finds the HUD layer.
  private func MakeWidgets() -> Bool {
    let layer = GameInstance.GetInkSystem().GetLayer(n"inkHUDLayer");
    if !IsDefined(layer) {
      return false;
    }
    this.root = new inkCanvas();
    this.root.SetName(n"VantorelChat");
    this.root.SetAnchor(inkEAnchor.Fill);
    this.root.SetInteractive(false);
    this.root.Reparent(layer.GetVirtualWindow());
    this.bubbleLayer = new inkCanvas();
    this.bubbleLayer.SetName(n"bubbles");
    this.bubbleLayer.SetAnchor(inkEAnchor.Fill);
    this.bubbleLayer.Reparent(this.root);
    this.log = VantorelChatHud.BottomLeft(this.root, n"log", VantorelChatHud.LogBottom(), 560.0);
    CCStyle.Cell(this.log, n"cell_bg", CCStyle.Ink(), 0.45);
    CCStyle.Place(CCStyle.Rect(this.log, CCStyle.Red(), 0.8), 0.0, 0.0, 4.0, 560.0);
    this.logList = VantorelChatHud.History(this.log, 14.0, 14.0);
    return true;
  }

  // A canvas the chat's width at its left, `bottom` above the screen's bottom edge.
  public static func BottomLeft(parent: ref<inkCompoundWidget>, name: CName, bottom: Float, height: Float) -> ref<inkCanvas> {
    let canvas = new inkCanvas();
    canvas.SetName(name);
    canvas.SetAnchor(inkEAnchor.BottomLeft);
    canvas.SetAnchorPoint(new Vector2(0.0, 1.0));
    canvas.SetMargin(new inkMargin(VantorelChatHud.Left(), 0.0, 0.0, bottom));
    canvas.SetSize(new Vector2(VantorelChatHud.Width(), height));
    canvas.Reparent(parent);
    return canvas;
  }

  // The rows' list, growing upwards from the bottom of its panel.
  public static func History(parent: ref<inkCompoundWidget>, left: Float, bottom: Float) -> ref<inkVerticalPanel> {
    let list = new inkVerticalPanel();
    list.SetName(n"history");
    list.SetAnchor(inkEAnchor.BottomLeft);
    list.SetAnchorPoint(new Vector2(0.0, 1.0));
    list.SetMargin(new inkMargin(left, 0.0, 0.0, bottom));
    list.Reparent(parent);
    return list;
  }

  // The rows of `lines` in the list, named "row0" on from the oldest; the old rows go.
  public static func Fill(list: ref<inkCompoundWidget>, lines: array<ref<VantorelChatLine>>) -> array<ref<inkCanvas>> {
    while list.GetNumChildren() > 0 {
      list.RemoveChild(list.GetWidgetByIndex(0));
    }
    let rows: array<ref<inkCanvas>>;
    let i = 0;
    while i < ArraySize(lines) {
      ArrayPush(rows, VantorelChatRow.Build(list, lines[i], VantorelChatHud.Width() - 28.0, StringToName("row" + IntToString(i))));
      i += 1;
    }
    return rows;
  }

  private func RebuildLog() {
    VantorelChatHud.Fill(this.logList, this.Visible(VantorelChat.HudLines()));
  }

  private func AddBubble(speaker: String, at: Vector4, text: String, channel: CName) {
    if !IsDefined(this.bubbleLayer) {
      return;
    }
    let until = VantorelRpScreen.Now(this.game) + VantorelChat.BubbleTime();
    let i = ArraySize(this.bubbles) - 1;
    while i >= 0 {
      let bubble = this.bubbles[i];
      if Equals(bubble.speaker, speaker) {
        // The speaker's newest words go on top of the others.
        bubble.Renew(at, text, channel, until);
        if i < ArraySize(this.bubbles) - 1 {
          ArrayErase(this.bubbles, i);
          ArrayPush(this.bubbles, bubble);
          this.bubbleLayer.RemoveChild(bubble.widget);
          bubble.widget.Reparent(this.bubbleLayer);
        }
        return;
      }
      i -= 1;
    }
    ArrayPush(this.bubbles, VantorelChatBubble.Create(this.bubbleLayer, speaker, at, text, channel, until));
  }

  // The camera is asked only while bubbles are up.
  private func UpdateBubbles(now: Float) {
    let i = ArraySize(this.bubbles) - 1;
    while i >= 0 {
      if now >= this.bubbles[i].until {
        this.bubbleLayer.RemoveChild(this.bubbles[i].widget);
        ArrayErase(this.bubbles, i);
      }
      i -= 1;
    }
    let player = GetPlayer(this.game);
    if ArraySize(this.bubbles) == 0 || !IsDefined(player) {
      return;
    }
    let camera = GameInstance.GetCameraSystem(this.game);
    let view: Transform;
    camera.GetActiveCameraWorldTransform(view);
    let forward = camera.GetActiveCameraForward();
    let screen = this.root.GetSize();
    if screen.X < 10.0 || screen.Y < 10.0 {
      screen = new Vector2(3840.0, 2160.0);
    }
    let feet = player.GetWorldPosition();
    for bubble in this.bubbles {
      let trace = bubble.Place(feet, camera, view.position, forward, screen, now);
      if StrLen(trace) > 0 {
        this.Trace(trace);
      }
    }
  }

  // The first 60 of a session reach the plug-in's log.
  private static func TraceCap() -> Int32 {
    return 60;
  }

  private func Trace(text: String) {
    if this.traces >= VantorelChatHud.TraceCap() {
      return;
    }
    this.traces += 1;
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[chat] " + text);
    }
  }
}

// The chat's tick, every 0.033 s for as long as the game runs; it works only while the plug-in
// is active.
public class VantorelChatTick extends DelayCallback {
  public let hud: wref<VantorelChatHud>;

  public static func After(hud: ref<VantorelChatHud>) {
    let tick = new VantorelChatTick();
    tick.hud = hud;
    GameInstance.GetDelaySystem(GetGameInstance()).DelayCallback(tick, 0.033, false);
  }

  public func Call() {
    let hud = this.hud;
    if !IsDefined(hud) {
      return;
    }
    if VantorelMP_IsActive() {
      hud.Tick();
    }
    VantorelChatTick.After(hud);
  }
}
