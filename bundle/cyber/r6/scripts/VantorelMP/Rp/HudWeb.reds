module Vantorel.Rp

import Vantorel.Jobs.VantorelJobHint
import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Strip.VantorelNumberOr
import Vantorel.Vehicles.VantorelVehicleHud
import Vantorel.WebUI.*

// The script side of the HUD page: it greets the page, watches that it keeps answering, decides
// every 0.1 s whether the HUD is on, sends the page its state and the chat, runs the page chat,
// and hides the game's pieces that the page draws. Whenever the page is missing, stops answering
// or is not drawing, the ink chat and the game's pieces come back within a second.
public class VantorelHudWeb {
  private let game: GameInstance;
  private let rp: wref<VantorelRpSystem>;
  private let chat: wref<VantorelChatHud>;
  private let ready: Bool;
  private let on: Bool;
  private let full: Bool;
  private let chatOpen: Bool;
  private let focusLost: Float;
  private let helloAt: Float;
  private let menuAt: Float;
  private let linkedAt: Float;
  private let aliveAt: Float;
  private let lastSent: Float;
  private let lastState: String;
  private let slow: Int32;
  private let fullJson: String;
  private let weapon: ref<VantorelHudWeapon>;
  private let pieces: ref<VantorelHudPieces>;
  private let mapRoot: wref<inkWidget>;
  private let mapPlace: wref<inkText>;
  private let mapTime: wref<inkText>;
  private let mapTicks: Int32;
  private let flat: Bool;
  // The page draws its own crosshair.
  private let xhWant: Bool;
  private let hint: wref<VantorelJobHint>;
  private let vehicle: ref<VantorelVehicleHud>;

  public static func Create(system: ref<VantorelRpSystem>, hud: ref<VantorelChatHud>) -> ref<VantorelHudWeb> {
    let web = new VantorelHudWeb();
    web.game = system.GetGameInstance();
    web.rp = system;
    web.chat = hud;
    web.full = VantorelHudWeb.FullByDefault();
    web.helloAt = -100.0;
    web.menuAt = -100.0;
    web.linkedAt = -100.0;
    web.weapon = new VantorelHudWeapon();
    web.pieces = VantorelHudPieces.Create(web.game);
    web.vehicle = VantorelVehicleHud.Create(web.game);
    return web;
  }

  public static func FullByDefault() -> Bool {
    return true;
  }

  // Arms the 0.1 s tick.
  public func Start() {
    VantorelHudWebTick.After(this);
  }

  public func SetChat(hud: ref<VantorelChatHud>) {
    this.chat = hud;
  }

  public func Linked() -> Bool {
    return this.ready && VantorelUI_IsReady();
  }

  public func ChatOnWeb() -> Bool {
    return this.on && this.Linked();
  }

  public func FullActive() -> Bool {
    return this.full && this.ChatOnWeb();
  }

  // Whether the ink chat, voice badge, job tracker and the game's own pieces may show. Right after
  // a menu the page comes back on its first tick, so the ink layer waits a second.
  public func InkFallback() -> Bool {
    let now = VantorelRpScreen.Now(this.game);
    if !this.Linked() {
      return now - this.linkedAt > 1.0;
    }
    if this.on {
      return false;
    }
    return !VantorelHudGame.InMenu(this.game) && now - this.menuAt > 1.0;
  }

  public func FullCovered() -> Bool {
    return this.full && !this.InkFallback();
  }

  public func IsChatOpen() -> Bool {
    return this.chatOpen;
  }

  public func Tick() {
    this.Update();
    this.MapLabels();
    let hint = this.hint;
    if IsDefined(hint) {
      hint.SetWeb(this.Linked());
    }
  }

  public func Update() {
    let now = VantorelRpScreen.Now(this.game);
    if VantorelHudGame.InMenu(this.game) {
      this.menuAt = now;
    }
    if this.Linked() {
      this.linkedAt = now;
    }
    if !VantorelUI_IsReady() {
      if this.ready || this.pieces.AnyHidden() {
        this.Drop();
      }
      return;
    }
    if !this.ready {
      if now - this.helloAt >= 2.0 {
        this.helloAt = now;
        this.aliveAt = now;
        VantorelUI_Emit("hud:hello", "null");
      }
      return;
    }
    if now - this.aliveAt > 6.0 {
      this.Drop();
      return;
    }
    let on = VantorelHudGame.ComputeOn(this.game);
    if on != this.on {
      this.on = on;
      this.MarkChatDirty();
    }
    this.WatchPageChat();
    let inVehicle = VantorelHudGame.InVehicle(this.game);
    if this.slow % 3 == 0 {
      this.fullJson = this.on && this.full ? VantorelHudFull.Json(this.game, this.rp, this.weapon, this.vehicle, inVehicle) : "";
    }
    this.slow += 1;
    this.pieces.Apply(this.FullCovered(), this.xhWant && !inVehicle);
    let state = this.State(inVehicle);
    if !Equals(state, this.lastState) || now - this.lastSent >= 1.0 {
      this.lastState = state;
      this.lastSent = now;
      VantorelUI_Emit("hud:state", state);
    }
  }

  private func WatchPageChat() {
    if !this.chatOpen {
      return;
    }
    if !this.on {
      this.CloseChat(true, "hud off (menu, death or character screen)");
      return;
    }
    if VantorelUI_IsFocused() {
      this.focusLost = 0.0;
      return;
    }
    this.focusLost += 0.1;
    if this.focusLost > 0.6 {
      this.CloseChat(true, "page focus lost");
    }
  }

  // The page is gone: everything back to ink.
  private func Drop() {
    this.ready = false;
    this.on = false;
    if this.chatOpen {
      this.chatOpen = false;
      this.focusLost = 0.0;
      VantorelUI_SetFocus(false);
      this.MarkChatToggled();
      this.Log("chat closed: page lost");
    }
    this.pieces.ShowAll();
    this.MarkChatDirty();
  }

  public func OpenChat(staff: Bool) {
    if !this.ChatOnWeb() || this.chatOpen {
      return;
    }
    this.chatOpen = true;
    this.focusLost = 0.0;
    VantorelUI_Emit("hud:chatOpen", "{\"staff\":" + (staff ? "true" : "false") + "}");
    VantorelUI_SetFocus(true);
    this.Log("chat open, page focused " + (VantorelUI_IsFocused() ? "true" : "false"));
  }

  private func CloseChat(tellPage: Bool, reason: String) {
    if !this.chatOpen {
      return;
    }
    this.chatOpen = false;
    this.focusLost = 0.0;
    VantorelUI_SetFocus(false);
    this.MarkChatToggled();
    if tellPage {
      VantorelUI_Emit("hud:chatClose", "null");
    }
    this.Log("chat closed: " + reason);
  }

  // True when the page shows the notification.
  public func Toast(text: String, seconds: Float) -> Bool {
    if !this.ChatOnWeb() {
      return false;
    }
    VantorelUI_Emit("hud:toast", "{\"text\":" + VantorelHudWeb.Str(text) + ",\"time\":" + FloatToStringPrec(seconds, 1) + "}");
    return true;
  }

  // A new chat line, for the page while it is linked.
  public func OnLine(line: ref<VantorelChatLine>) {
    if this.Linked() {
      VantorelUI_Emit("hud:chat", VantorelHudWeb.LineJson(line));
    }
  }

  public func OnWeb(event: String, payload: String) {
    this.aliveAt = VantorelRpScreen.Now(this.game);
    if Equals(event, "hud:ready") {
      this.ready = true;
      this.full = !Equals(payload, "lite");
      this.lastState = "";
      this.slow = 0;
      VantorelUI_Emit("hud:chatAll", this.AllLines());
      return;
    }
    if Equals(event, "hud:chatSend") {
      this.OnChatSend(payload);
      return;
    }
    if Equals(event, "hud:chatClose") {
      this.CloseChat(false, payload);
      return;
    }
    if Equals(event, "hud:xhair") {
      this.xhWant = Equals(payload, "1");
    }
  }

  // "replyId|text": the reply id is 0 when it is no number.
  private func OnChatSend(payload: String) {
    this.CloseChat(false, "sent");
    let bar = StrFindFirst(payload, "|");
    if bar < 0 {
      return;
    }
    let text = StrMid(payload, bar + 1, StrLen(payload) - bar - 1);
    let rp = this.rp;
    if IsDefined(rp) {
      rp.SendChat(text, VantorelNumberOr(StrLeft(payload, bar), 0));
    }
    VantorelUI_Emit("hud:chatSent", "null");
  }

  // True when the typed line was a local switch of the HUD.
  public func Command(line: String) -> Bool {
    if Equals(line, "/hud map flat") {
      let flattened = VantorelMinimapShape.Flatten(this.mapRoot);
      this.flat = this.flat || flattened;
      this.Message(flattened ? "Мини-карта: ровный вид" : "Мини-карта не найдена");
      return true;
    }
    if !Equals(line, "/hud full") && !Equals(line, "/hud lite") {
      return false;
    }
    if !this.Linked() {
      this.Message("Худ на странице недоступен, работает обычный");
      return true;
    }
    this.full = Equals(line, "/hud full");
    this.slow = 0;
    VantorelUI_Emit("hud:mode", this.full ? "\"full\"" : "\"lite\"");
    this.Message(this.full ? "Худ: полный вид" : "Худ: чат, голос и уведомления");
    return true;
  }

  public func BindAmmoCounter(root: ref<inkWidget>) {
    this.pieces.BindAmmoCounter(root);
  }

  public func BindCarHud(root: ref<inkWidget>) {
    this.pieces.BindCarHud(root);
  }

  public func BindCrosshair(root: ref<inkWidget>) {
    this.pieces.BindCrosshair(root);
  }

  public func BindMap(root: ref<inkWidget>, place: ref<inkText>, time: ref<inkText>) {
    this.mapRoot = root;
    this.mapPlace = place;
    this.mapTime = time;
    this.mapTicks = 0;
  }

  // The hint becomes the one the page shows.
  public func HintShow(hint: ref<VantorelJobHint>) {
    this.hint = hint;
  }

  // True while another shown hint holds the screen.
  public func HintTaken(hint: ref<VantorelJobHint>) -> Bool {
    let current = this.hint;
    return IsDefined(current) && current != hint && current.IsOn();
  }

  public func HintHide(hint: ref<VantorelJobHint>) {
    if this.hint == hint {
      this.hint = null;
    }
  }

  // Every fifth tick: the texts under the shaped minimap, while the page does not draw them.
  private func MapLabels() {
    this.mapTicks += 1;
    if this.mapTicks < 5 {
      return;
    }
    this.mapTicks = 0;
    let place = this.mapPlace;
    let time = this.mapTime;
    let shown = !this.FullCovered();
    if IsDefined(place) {
      place.SetVisible(shown);
      if shown {
        place.SetText(VantorelHudGame.District(this.game));
      }
    }
    if IsDefined(time) {
      time.SetVisible(shown);
      if shown {
        time.SetText(VantorelHudWeb.Clock(this.game));
      }
    }
  }

  private func State(inVehicle: Bool) -> String {
    let weaponKind = this.on ? this.weapon.Kind(this.game) : 0;
    let thirdPerson = this.on && VantorelHudGame.ThirdPerson(this.game);
    let json = "{\"on\":" + VantorelHudWeb.Flag(this.on) + ",\"full\":" + VantorelHudWeb.Flag(this.full) + ",\"flat\":" + VantorelHudWeb.Flag(this.flat)
      + ",\"talk\":" + IntToString(VantorelHudGame.Talk()) + ",\"near\":" + IntToString(VantorelHudGame.Near())
      + ",\"xh\":[" + IntToString(weaponKind) + "," + VantorelHudWeb.Bit(VantorelHudGame.Aiming(this.game)) + "," + VantorelHudWeb.Bit(thirdPerson) + ","
      + VantorelHudWeb.Bit(inVehicle) + "," + VantorelHudWeb.Bit(this.xhWant) + "]";
    let hint = this.hint;
    if IsDefined(hint) && hint.IsOn() {
      json += ",\"hint\":{\"k\":" + VantorelHudWeb.Str(hint.Key()) + ",\"t\":" + VantorelHudWeb.Str(hint.Title()) + ",\"s\":" + VantorelHudWeb.Str(hint.Caption()) + "}";
    }
    if this.on && this.full && StrLen(this.fullJson) > 0 {
      json += "," + this.fullJson;
    }
    return json + "}";
  }

  private func AllLines() -> String {
    let chat = this.chat;
    if !IsDefined(chat) {
      return "[]";
    }
    let json = "[";
    let first = true;
    for line in chat.GetLines() {
      json += (first ? "" : ",") + VantorelHudWeb.LineJson(line);
      first = false;
    }
    return json + "]";
  }

  // The time is the game clock's own "HH:MM", which needs no escaping; the line's texts are
  // checked for control characters together.
  public static func LineJson(line: ref<VantorelChatLine>) -> String {
    let channel = NameToString(line.channel);
    let controls = VantorelJson.HasControls(channel + line.name + line.body + line.text + line.badge + line.reply + line.quote + line.flags);
    return "{\"id\":" + IntToString(line.id) + ",\"ch\":" + VantorelHudWeb.StrChecked(channel, controls) + ",\"name\":" + VantorelHudWeb.StrChecked(line.name, controls)
      + ",\"body\":" + VantorelHudWeb.StrChecked(line.body, controls) + ",\"text\":" + VantorelHudWeb.StrChecked(line.text, controls)
      + ",\"badge\":" + VantorelHudWeb.StrChecked(line.badge, controls) + ",\"reply\":" + VantorelHudWeb.StrChecked(line.reply, controls)
      + ",\"quote\":" + VantorelHudWeb.StrChecked(line.quote, controls) + ",\"flags\":" + VantorelHudWeb.StrChecked(line.flags, controls)
      + ",\"ping\":" + VantorelHudWeb.Flag(line.ping) + ",\"t\":\"" + line.time + "\"}";
  }

  // A JSON string: line breaks and tabs become a space, every other control character \u00XX.
  public static func Str(text: String) -> String {
    return VantorelHudWeb.StrChecked(text, VantorelJson.HasControls(text));
  }

  private static func StrChecked(text: String, controls: Bool) -> String {
    if StrLen(text) == 0 {
      return "\"\"";
    }
    let flat = StrReplaceAll(StrReplaceAll(StrReplaceAll(text, "\r", " "), "\n", " "), "\t", " ");
    return VantorelJson.QuoteChecked(flat, controls);
  }

  // The game clock as "HH:MM".
  public static func Clock(game: GameInstance) -> String {
    let seconds = FloorF(GameInstance.GetTimeSystem(game).GetGameTimeStamp());
    let minutes = (seconds / 60) % 1440;
    return VantorelRpScreen.TwoDigits(minutes / 60) + ":" + VantorelRpScreen.TwoDigits(minutes % 60);
  }

  public static func Flag(value: Bool) -> String {
    return value ? "true" : "false";
  }

  private static func Bit(value: Bool) -> String {
    return value ? "1" : "0";
  }

  private func MarkChatDirty() {
    let chat = this.chat;
    if IsDefined(chat) {
      chat.MarkDirty();
    }
  }

  private func MarkChatToggled() {
    let rp = this.rp;
    if IsDefined(rp) {
      rp.MarkChatToggled();
    }
  }

  private func Message(text: String) {
    let rp = this.rp;
    if IsDefined(rp) {
      rp.AddLocalMessage(text);
    }
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[hud] " + text);
    }
  }
}

// The bridge's tick, every 0.1 s for as long as the game runs; it works only while the plug-in is
// active.
public class VantorelHudWebTick extends DelayCallback {
  public let web: wref<VantorelHudWeb>;

  public static func After(web: ref<VantorelHudWeb>) {
    let tick = new VantorelHudWebTick();
    tick.web = web;
    GameInstance.GetDelaySystem(GetGameInstance()).DelayCallback(tick, 0.1, false);
  }

  public func Call() {
    let web = this.web;
    if !IsDefined(web) {
      return;
    }
    if VantorelMP_IsActive() {
      web.Tick();
    }
    VantorelHudWebTick.After(web);
  }
}
