module Vantorel.Rp

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Social.VantorelEmoteSystem
import Vantorel.Social.VantorelVoiceSystem
import Vantorel.Housing.VantorelHousing
import Vantorel.World.*
import Vantorel.Phone.VantorelPhone
import Vantorel.Strip.VantorelRpLevel
import Vantorel.Jobs.VantorelJobHint
import Vantorel.WebUI.VantorelLua_Command
import VantorelHUD.VantorelHUDSystem

// The client half of the role-play core: the server's RP texts, the player's server money,
// server messages and notifications, and the command line every request to the server leaves
// through. It owns the chat and the HUD page's bridge.
public class VantorelRpSystem extends ScriptableSystem {
  private let chatBox: ref<VantorelRpChat>;
  private let chatHud: ref<VantorelChatHud>;
  private let webHud: ref<VantorelHudWeb>;
  // The release of the Enter that sent or closed the page chat must not open the ink chat.
  private let skipEnter: Bool;
  private let chatToggledAt: Float;
  // Engine time until which the next server message is also a notification; 0 when off.
  private let echoUntil: Float;
  private let cash: Int64;
  private let bank: Int64;
  private let hasMoney: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelRpSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Rp.VantorelRpSystem") as VantorelRpSystem;
  }

  // The character system offers each character-channel text here last.
  public static func Route(game: GameInstance, text: String) -> Bool {
    if !VantorelMP_IsActive() {
      return false;
    }
    let system = VantorelRpSystem.Get(game);
    if !IsDefined(system) {
      return false;
    }
    return system.OnPacket(text);
  }

  public static func ParseMoney(text: String) -> Int64 {
    return VantorelRpMoney.Parse(text);
  }

  private func OnAttach() {
    if !VantorelMP_IsActive() {
      return;
    }
    GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    this.chatHud = VantorelChatHud.Create(this.GetGameInstance());
    this.chatHud.Start();
    this.webHud = VantorelHudWeb.Create(this, this.chatHud);
    this.chatHud.SetWeb(this.webHud);
    this.webHud.Start();
  }

  // True when the text was this system's (or one of the systems it routes to took it).
  public func OnPacket(text: String) -> Bool {
    if StrBeginsWith(text, "CHAT|") {
      if IsDefined(this.chatHud) {
        this.chatHud.OnChat(text);
      }
      return true;
    }
    if StrBeginsWith(text, "ANNOUNCE|") && IsDefined(this.chatHud) {
      this.chatHud.AddLine("ОБЪЯВЛЕНИЕ: " + VantorelRpSystem.After(text, "ANNOUNCE|"), n"announce");
    }
    let routed = this.RouteToFeature(text);
    if routed >= 0 {
      return routed == 1;
    }
    return this.OnOwnText(text);
  }

  // The texts of other feature systems: 1 taken, 0 not taken, -1 none of theirs.
  private func RouteToFeature(text: String) -> Int32 {
    let game = this.GetGameInstance();
    if StrBeginsWith(text, "EMOTE") {
      let emotes = VantorelEmoteSystem.Get(game);
      if IsDefined(emotes) {
        emotes.OnPacket(text);
      }
      return 1;
    }
    if StrBeginsWith(text, "VOICE") {
      let voice = VantorelVoiceSystem.Get(game);
      return IsDefined(voice) && voice.OnPacket(text) ? 1 : 0;
    }
    if VantorelRpSystem.IsAdminText(text) {
      let admin = VantorelAdminSystem.Get(game);
      return IsDefined(admin) && admin.OnPacket(text) ? 1 : 0;
    }
    return -1;
  }

  private func OnOwnText(text: String) -> Bool {
    let game = this.GetGameInstance();
    if StrBeginsWith(text, "MONEY|") {
      this.OnMoney(text);
      return true;
    }
    if StrBeginsWith(text, "LEVEL|") {
      let level = VantorelRpLevel.Get(game);
      if IsDefined(level) {
        level.OnPacket(text);
      }
      return true;
    }
    if StrBeginsWith(text, "RPMSG|") {
      this.AddMessage(VantorelRpSystem.After(text, "RPMSG|"));
      return true;
    }
    if StrBeginsWith(text, "LIFTFLOORS") {
      let lifts = VantorelLiftFloors.Get(game);
      if IsDefined(lifts) {
        lifts.SetFloors(text);
      }
      return true;
    }
    if VantorelRpSystem.IsHousingText(text) || StrBeginsWith(text, "DIM|") {
      this.OnHousing(text);
      return true;
    }
    if StrBeginsWith(text, "SCANFLOORS|") {
      let scan = VantorelFloorScan.Get(game);
      if IsDefined(scan) {
        scan.Start(VantorelRpSystem.After(text, "SCANFLOORS|"));
      }
      return true;
    }
    if StrBeginsWith(text, "TP|") {
      this.AdminTeleport(text);
      return true;
    }
    return false;
  }

  private static func IsAdminText(text: String) -> Bool {
    return StrBeginsWith(text, "ROLE|") || StrBeginsWith(text, "ADM|") || StrBeginsWith(text, "ADMSTATE|") || StrBeginsWith(text, "SPECTATE|") || StrBeginsWith(text, "FREEZE|") || StrBeginsWith(text, "SPAWNCAR|") || StrBeginsWith(text, "DELCAR") || StrBeginsWith(text, "ANNOUNCE|");
  }

  private static func IsHousingText(text: String) -> Bool {
    return StrBeginsWith(text, "HOUSES") || StrBeginsWith(text, "HOUSEMENU|") || StrBeginsWith(text, "HOUSETP|") || StrBeginsWith(text, "OUTFITS|") || StrBeginsWith(text, "HOUSEIN|");
  }

  private static func After(text: String, prefix: String) -> String {
    return StrMid(text, StrLen(prefix), StrLen(text) - StrLen(prefix));
  }

  private func OnMoney(text: String) {
    let fields = StrSplit(text, "|");
    if ArraySize(fields) < 3 {
      return;
    }
    this.cash = VantorelRpSystem.ParseMoney(fields[1]);
    this.bank = VantorelRpSystem.ParseMoney(fields[2]);
    this.hasMoney = true;
    let hud = VantorelHUDSystem.Get(this.GetGameInstance());
    if IsDefined(hud) {
      hud.SetMoney(this.cash, this.bank);
    }
    VantorelPhone.SetBalance(this.cash, this.bank);
  }

  private func OnHousing(text: String) {
    let housing = VantorelHousing.Get(this.GetGameInstance());
    if IsDefined(housing) {
      housing.OnPacket(text);
    }
    if StrBeginsWith(text, "DIM|") && IsDefined(this.chatHud) {
      this.chatHud.ClearBubbles();
    }
  }

  // "TP|x|y|z": the player keeps facing the way it faced.
  private func AdminTeleport(text: String) {
    let fields = StrSplit(text, "|");
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    if ArraySize(fields) < 3 || !IsDefined(player) {
      return;
    }
    let z = ArraySize(fields) > 3 ? VantorelNumbers.Finite(fields[3]) : 0.0;
    let target = new Vector4(VantorelNumbers.Finite(fields[1]), VantorelNumbers.Finite(fields[2]), z, 1.0);
    let angles: EulerAngles;
    angles.Yaw = VantorelRpScreen.Yaw(player);
    VantorelTeleport.Go(game, target, angles);
    this.Log("[rp] admin teleport to " + VantorelRpSystem.After(text, "TP|"));
  }

  public func SendCommand(text: String) {
    let line = VantorelRpCommandLine.Command(text);
    if StrLen(line) == 0 {
      return;
    }
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    if VantorelRpCommandLine.TakesYaw(line) && IsDefined(player) {
      line = VantorelRpCommandLine.WithYaw(line, VantorelRpScreen.Yaw(player));
    }
    if IsDefined(this.webHud) && this.webHud.Command(line) {
      return;
    }
    if StrBeginsWith(line, "/tpfloor") && this.IsAdmin() {
      this.AddMessage(VantorelInteriors.TpFloor(game, line));
      return;
    }
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || !net.SendCharacterPacket("CMD|" + line) {
      this.AddMessage("Нет связи с сервером");
    }
  }

  // What the chat input sends; a server script may take a slash command first.
  public func SendChat(text: String, replyId: Int32) {
    if StrBeginsWith(text, "/") && VantorelLua_Command(text) {
      return;
    }
    let line = VantorelRpCommandLine.Chat(text, replyId);
    if StrLen(line) == 0 {
      return;
    }
    this.SendCommand(line);
  }

  // The page's toast while the page draws notifications, else the game's on-screen message.
  public func Notify(text: String, seconds: Float) {
    if IsDefined(this.webHud) && this.webHud.Toast(text, seconds) {
      return;
    }
    VantorelRpScreen.Message(this.GetGameInstance(), text, seconds);
  }

  // For menus that close before the server answers.
  public func EchoNextMessage(seconds: Float) {
    this.echoUntil = VantorelRpScreen.Now(this.GetGameInstance()) + seconds;
  }

  // A line that looks like a server message, made here.
  public func AddLocalMessage(text: String) {
    this.AddMessage(text);
  }

  public func AddMessage(text: String) {
    let echoed = false;
    if this.echoUntil > 0.0 {
      echoed = VantorelRpScreen.Now(this.GetGameInstance()) < this.echoUntil;
      this.echoUntil = 0.0;
    }
    if echoed {
      this.Notify(text, 6.0);
    }
    let admin = VantorelAdminSystem.Get(this.GetGameInstance());
    if IsDefined(admin) && admin.ShowInMenu(text) {
      return;
    }
    if IsDefined(this.chatHud) {
      this.chatHud.AddLine(text, n"server");
      return;
    }
    // An echoed message is on screen already.
    if !echoed {
      this.Notify(text, 6.0);
    }
  }

  public func HasMoney() -> Bool {
    return this.hasMoney;
  }

  public func GetCash() -> Int64 {
    return this.cash;
  }

  public func GetBank() -> Int64 {
    return this.bank;
  }

  public func IsChatOpen() -> Bool {
    return IsDefined(this.chatBox) || (IsDefined(this.webHud) && this.webHud.IsChatOpen());
  }

  // The page draws chat, voice mark and notifications.
  public func HudOnWeb() -> Bool {
    return IsDefined(this.webHud) && this.webHud.ChatOnWeb() && !this.webHud.InkFallback();
  }

  // The page draws the full set.
  public func HudFullOnWeb() -> Bool {
    return IsDefined(this.webHud) && this.webHud.FullActive() && !this.webHud.InkFallback();
  }

  // The page chat opened or closed.
  public func MarkChatToggled() {
    this.chatToggledAt = VantorelRpScreen.Now(this.GetGameInstance());
    this.skipEnter = true;
  }

  public func OnChatClosed(chat: ref<VantorelRpChat>) {
    if this.chatBox != chat {
      return;
    }
    this.chatBox = null;
    if IsDefined(this.chatHud) {
      this.chatHud.SetBox(null);
    }
  }

  // Enter opens the chat, and sends or closes the ink box; Page Up and Down page its history. On
  // the release: the press still belonged to whatever had the keyboard.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if Equals(evt.GetAction(), EInputAction.IACT_Release) {
      this.OnKeyReleased(evt.GetKey());
    }
    return false;
  }

  private func OnKeyReleased(key: EInputKey) {
    // The page owns the keyboard while its chat is open.
    if IsDefined(this.webHud) && this.webHud.IsChatOpen() {
      return;
    }
    let enter = Equals(key, EInputKey.IK_Enter);
    let now = VantorelRpScreen.Now(this.GetGameInstance());
    // The release of the Enter that sent or closed the page chat arrives once the page gave the
    // keyboard back.
    if enter && this.skipEnter {
      this.skipEnter = false;
      if now - this.chatToggledAt < 1.5 {
        return;
      }
    }
    if IsDefined(this.chatBox) {
      this.OnBoxKey(key, now);
      return;
    }
    // Within 0.25 s it is the release of the Enter that toggled the chat.
    if !enter || now - this.chatToggledAt < 0.25 {
      return;
    }
    if this.HudOnWeb() {
      this.OpenPageChat(now);
      return;
    }
    this.OpenInkChat(now);
  }

  private func OnBoxKey(key: EInputKey, now: Float) {
    if Equals(key, EInputKey.IK_PageUp) || Equals(key, EInputKey.IK_PageDown) {
      this.chatHud.Scroll(Equals(key, EInputKey.IK_PageUp) ? 5 : -5);
      return;
    }
    if !Equals(key, EInputKey.IK_Enter) || now - this.chatToggledAt < 0.25 {
      return;
    }
    this.chatToggledAt = now;
    let box = this.chatBox;
    let text = box.GetText();
    let replyId = box.GetReplyId();
    box.ClearText();
    if StrLen(text) > 0 {
      this.SendChat(text, replyId);
    }
    box.Close();
    // A box the UI system never showed hears of no closing.
    this.OnChatClosed(box);
  }

  private func OpenPageChat(now: Float) {
    if !VantorelRpChatGate.MayOpen(this.GetGameInstance(), IsDefined(this.chatBox), true) {
      return;
    }
    this.chatToggledAt = now;
    this.webHud.OpenChat(this.IsStaff());
  }

  private func OpenInkChat(now: Float) {
    let game = this.GetGameInstance();
    if !VantorelRpChatGate.MayOpen(game, IsDefined(this.chatBox), false) {
      return;
    }
    this.chatToggledAt = now;
    this.chatBox = VantorelRpChat.Create(this, this.chatHud, this.IsStaff());
    this.chatHud.SetBox(this.chatBox);
    GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(this.chatBox));
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if IsDefined(this.webHud) {
      this.webHud.OnWeb(event, payload);
    }
  }

  public func BindAmmoCounter(root: ref<inkWidget>) {
    if IsDefined(this.webHud) {
      this.webHud.BindAmmoCounter(root);
    }
  }

  public func BindCarHud(root: ref<inkWidget>) {
    if IsDefined(this.webHud) {
      this.webHud.BindCarHud(root);
    }
  }

  public func BindCrosshair(root: ref<inkWidget>) {
    if IsDefined(this.webHud) {
      this.webHud.BindCrosshair(root);
    }
  }

  public func BindMap(root: ref<inkWidget>, place: ref<inkText>, time: ref<inkText>) {
    if IsDefined(this.webHud) {
      this.webHud.BindMap(root, place, time);
    }
  }

  public func HintShow(hint: ref<VantorelJobHint>) {
    if IsDefined(this.webHud) {
      this.webHud.HintShow(hint);
    }
  }

  // True when the page draws the hint.
  public func HintTaken(hint: ref<VantorelJobHint>) -> Bool {
    return IsDefined(this.webHud) && this.webHud.HintTaken(hint);
  }

  public func HintHide(hint: ref<VantorelJobHint>) {
    if IsDefined(this.webHud) {
      this.webHud.HintHide(hint);
    }
  }

  // True when the line was a local switch of the HUD page.
  public func HudCommand(line: String) -> Bool {
    return IsDefined(this.webHud) && this.webHud.Command(line);
  }

  private func IsStaff() -> Bool {
    let admin = VantorelAdminSystem.Get(this.GetGameInstance());
    return IsDefined(admin) && admin.IsStaff();
  }

  private func IsAdmin() -> Bool {
    let admin = VantorelAdminSystem.Get(this.GetGameInstance());
    return IsDefined(admin) && admin.IsAdmin();
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log(text);
    }
  }
}
